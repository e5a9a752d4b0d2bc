/*
 * Exercises the message window at three levels: cutting the option text into pieces, driving a
 * bare FrmMsgBox through Load, Activate and key or button actions, and calling MsgMio, which shows
 * the window and returns the index of the answer. In the MsgMio tests a script is queued on
 * ScriptedDialogs before the call and plays the user. The windows and SQL viewers shown are
 * recorded there and checked after the call returns. The debug flag in the session decides whether
 * a failure inside the window reaches the caller.
 */
#include "lumapp/routines/FrmMsgBox.h"

#include <gtest/gtest.h>

#include "support/Failures.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "lumapp/base/Failure.h"
#include "lumapp/contracts/companions/cGlobales.h"
#include "lumapp/routines/LumRutinas.h"
#include "lumapp/routines/OutSQL.h"
#include "lumapp/state/SessionState.h"
#include "support/ScriptedDialogs.h"

namespace lum {
namespace {

using test::ScriptedDialogs;
using test::UseDialogs;
using Texts = std::vector<std::string>;
using Twips = std::vector<int32_t>;

using test::FailureOf;

class MsgMioTest : public ::testing::Test {
 protected:
  std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
  UseDialogs use{dialogs};
  LumRutinas r;
};

// The first six separators cut and the seventh piece takes all the rest, separators included, so
// "a;b;c;d;e;f;g;h" ends in "g;h". Blanks and empty pieces are kept. An empty list still gives one
// piece.
TEST(FrmMsgBoxOptions, OptionListIsCutIntoAtMostSevenUntrimmedPieces) {
  struct Case {
    const char* list;
    Texts pieces;
  } cases[] = {
      {"Cancelar; Ignorar", {"Cancelar", " Ignorar"}},
      {"Reparar; Ignorar; Salir", {"Reparar", " Ignorar", " Salir"}},
      {"a;b;c;d;e;f;g;h", {"a", "b", "c", "d", "e", "f", "g;h"}},
      {"a;b;c;d;e;f;g;h;", {"a", "b", "c", "d", "e", "f", "g;h;"}},
      {"Si;", {"Si", ""}},
      {";No", {"", "No"}},
      {"Uno;;Tres", {"Uno", "", "Tres"}},
      {"  Sí , no ", {"  Sí , no "}},
      {"", {"LumApp362"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    EXPECT_EQ(FrmMsgBox::SplitOptions(c.list), c.pieces);
  }
}

// Buttons start at 120 and each one follows the last after its width plus 300; width 0 means 1500.
// The frame ends 200 past the last button: two buttons of 1500 sit at 120 and 1920, and 1920 +
// 1500 + 200 = 3620. The row stops at the first empty piece, so "Uno;;Tres" shows one button
// although the cut gives three pieces.
TEST_F(MsgMioTest, ButtonsAndWidthsFollowTheOptionList) {
  struct Case {
    const char* list;
    int16_t width;  // AnchoBoton
    Texts captions;
    Twips lefts;
    int32_t buttonWidth;
    int32_t frame;
  } cases[] = {
      {"Cancelar; Ignorar", 0, {"Cancelar", " Ignorar"}, {120, 1920}, 1500, 3620},
      {"Cancelar; Ignorar", 3000, {"Cancelar", " Ignorar"}, {120, 3420}, 3000, 6620},
      {"a;b;c;d;e;f;g;h",
       0,
       {"a", "b", "c", "d", "e", "f", "g;h"},
       {120, 1920, 3720, 5520, 7320, 9120, 10920},
       1500,
       12620},
      {"Aceptar;", 0, {"Aceptar"}, {120}, 1500, 1820},
      {"Uno;;Tres", 1000, {"Uno"}, {120}, 1000, 1320},
      {"", 0, {"LumApp362"}, {120}, 1500, 1820},
      {"Reparar; Ignorar; Salir",
       2000,
       {"Reparar", " Ignorar", " Salir"},
       {120, 2420, 4720},
       2000,
       6920},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.list) + " / " + std::to_string(c.width));
    // A new ScriptedDialogs for each case keeps its list of windows at a single entry, so index 0
    // is the window of this case.
    auto d = std::make_shared<ScriptedDialogs>();
    UseDialogs scoped(d);
    d->PressButton(0);
    EXPECT_EQ(r.MsgMio("Titulo", "Mensaje", Variant(c.list), 0, 1, c.width), 0);
    ASSERT_EQ(d->msgWindows.size(), 1u);
    const auto& w = d->msgWindows[0];
    EXPECT_EQ(w.captions, c.captions);
    EXPECT_EQ(w.lefts, c.lefts);
    EXPECT_EQ(w.widths, Twips(c.captions.size(), c.buttonWidth));
    EXPECT_EQ(w.frameWidth, c.frame);
    EXPECT_EQ(w.shapeWidth, c.frame);
    // The label is 1815 narrower than the frame but not below zero: a frame of 1820 leaves 5, and
    // one of 1320 leaves 0 instead of -495.
    EXPECT_EQ(w.labelWidth, std::max(c.frame - 1815, 0));
    EXPECT_EQ(w.windowWidth, c.frame + 300);
  }
}

TEST_F(MsgMioTest, CaptionsAndMessageComeFromTheCall) {
  dialogs->PressButton(0);
  r.MsgMio("¿Guardar?", "Hay cambios sin guardar", Variant("Sí;No"), 0, 1, 0, nullptr, 1234);
  ASSERT_EQ(dialogs->msgWindows.size(), 1u);
  EXPECT_EQ(dialogs->msgWindows[0].caption, "¿Guardar?");
  EXPECT_EQ(dialogs->msgWindows[0].message, "Hay cambios sin guardar");
  EXPECT_EQ(dialogs->msgWindows[0].helpContext, 1234);
}

// The result is the button's index, counted from 0. Escape needs a real button at the escape
// index, while closing the window returns that index as it is, so 9 comes back even with three
// buttons. Enter goes to the focused button, which may have been moved away from the default one.
TEST_F(MsgMioTest, EnterEscapeAndClosingGiveTheResult) {
  struct Case {
    const char* name;
    uint8_t enter, escape;
    // A plain function pointer is enough, as the scripts capture nothing.
    void (*script)(FrmMsgBox&);
    uint8_t result;
  } cases[] = {
      {"Enter presses the default button", 0, 1, [](FrmMsgBox& w) { w.PressEnter(); }, 0},
      {"Escape presses the cancel button", 0, 1, [](FrmMsgBox& w) { w.PressEscape(); }, 1},
      {"Enter on the second button", 1, 0, [](FrmMsgBox& w) { w.PressEnter(); }, 1},
      {"closing answers IdxEscape", 0, 1, [](FrmMsgBox& w) { w.Close(); }, 1},
      {"closing answers IdxEscape beyond the buttons", 0, 9, [](FrmMsgBox& w) { w.Close(); }, 9},
      {"Escape without a cancel button does nothing", 0, 9,
       [](FrmMsgBox& w) {
         // The key must leave the window open; the click that follows gives the case its answer.
         w.PressEscape();
         EXPECT_FALSE(w.Hidden());
         w.ClickButton(2);
       },
       2},
      {"Enter without a default button does nothing", 8, 1,
       [](FrmMsgBox& w) {
         w.PressEnter();
         EXPECT_FALSE(w.Hidden());
         w.ClickButton(0);
       },
       0},
      {"Enter presses the button that has the focus", 0, 1,
       [](FrmMsgBox& w) {
         w.FocusButton(2);
         w.PressEnter();
       },
       2},
      {"a click is the clicked button", 0, 1, [](FrmMsgBox& w) { w.ClickButton(2); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = std::make_shared<ScriptedDialogs>();
    UseDialogs scoped(d);
    d->OnMsgWindow(c.script);
    EXPECT_EQ(r.MsgMio("T", "M", Variant("Uno; Dos; Tres"), c.enter, c.escape), c.result);
  }
}

// Load makes the buttons but gives no roles; Activate derives them from IdxDefault and idxCancel,
// and also puts the focus on the default button.
TEST(FrmMsgBoxModel, ActivationGivesTheEnterAndEscapeRoles) {
  FrmMsgBox w;
  w.MsgBotones = "Si;No;Quizas";
  w.IdxDefault = 2;
  w.idxCancel = 1;
  w.Load();
  EXPECT_EQ(w.DefaultButton(), -1);  // roles come with activation
  w.Activate();
  EXPECT_EQ(w.DefaultButton(), 2);
  EXPECT_EQ(w.FocusedButton(), 2);
  EXPECT_EQ(w.CancelButton(), 1);

  // With three buttons the valid indexes are 0 to 2, so 3 and 7 match no button. Activating again
  // works the roles out anew and drops the earlier ones to -1.
  w.IdxDefault = 3;
  w.idxCancel = 7;
  w.Activate();
  EXPECT_EQ(w.DefaultButton(), -1);
  EXPECT_EQ(w.CancelButton(), -1);
}

// Before Load the window has its design-time look, with one "Aceptar" button. A click stores the
// index and hides the window but keeps it loaded, so the answer can still be read. Close unloads
// it and sets Descargado, without changing an answer already given.
TEST(FrmMsgBoxModel, HidingKeepsTheWindowLoadedAndUnloadingMarksIt) {
  FrmMsgBox w;
  w.MsgBotones = "A;B";
  EXPECT_EQ(w.IdxBoton, 0);
  EXPECT_EQ(w.Caption(), "Aqui aparece el titulo");
  EXPECT_EQ(w.LabelCaption(), "Aqui aparece el mensaje...");
  ASSERT_EQ(w.ButtonCount(), 1);
  EXPECT_EQ(w.ButtonCaption(0), "Aceptar");
  EXPECT_EQ(w.ButtonWidth(0), 2175);
  EXPECT_EQ(w.WindowWidth(), 6780);

  w.Load();
  w.Activate();
  w.ClickButton(1);
  EXPECT_TRUE(w.Hidden());
  EXPECT_TRUE(w.Loaded());
  EXPECT_FALSE(w.Descargado);
  EXPECT_EQ(w.IdxBoton, 1);
  w.ClickButton(0);  // a hidden window takes no clicks
  EXPECT_EQ(w.IdxBoton, 1);
  w.Close();
  EXPECT_TRUE(w.Descargado);
  EXPECT_FALSE(w.Loaded());
  EXPECT_EQ(w.IdxBoton, 1);

  w.Load();  // loading again starts a new display
  EXPECT_FALSE(w.Descargado);
  EXPECT_FALSE(w.Hidden());
}

// Two options give the indexes 0 and 1. Anything outside raises the control array failure, and a
// refused click must not hide the window.
TEST(FrmMsgBoxModel, ButtonsOutsideTheArrayAreRefused) {
  FrmMsgBox w;
  w.MsgBotones = "A;B";
  w.Load();
  EXPECT_EQ(FailureOf([&] { w.ClickButton(2); }), err::ControlArrayElement);
  EXPECT_EQ(FailureOf([&] { w.ClickButton(-1); }), err::ControlArrayElement);
  EXPECT_EQ(FailureOf([&] { w.FocusButton(5); }), err::ControlArrayElement);
  EXPECT_EQ(FailureOf([&] { w.ButtonLeft(2); }), err::ControlArrayElement);
  EXPECT_FALSE(w.Hidden());
}

// An empty piece further on merely ends the row of buttons, but an empty first piece is a failure.
// This differs from a wholly empty list, which is replaced by a caption. Each failure must come
// before the window is shown, so no window is recorded.
TEST_F(MsgMioTest, OptionListsThatCannotBeLaidOutFailToTheCallerAndShowNothing) {
  struct Case {
    const char* name;
    Variant options;
    int16_t width;
    int32_t number;
  } cases[] = {
      {"first option empty", Variant(";Si;No"), 0, err::ControlArrayElement},
      {"a lone separator", Variant(";"), 0, err::ControlArrayElement},
      {"Null options", Variant(Null), 0, err::InvalidUseOfNull},
      {"negative width", Variant("Si"), -10, err::InvalidPropertyValue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FailureOf([&] { r.MsgMio("T", "M", c.options, 0, 1, c.width); }), c.number);
  }
  EXPECT_TRUE(dialogs->msgWindows.empty());
}

// The option argument is a Variant, so the number 42 becomes a single button captioned "42".
TEST_F(MsgMioTest, NonTextOptionsAreTakenAsText) {
  dialogs->PressButton(0);
  r.MsgMio("T", "M", Variant(int32_t{42}), 0, 0);
  ASSERT_EQ(dialogs->msgWindows.size(), 1u);
  EXPECT_EQ(dialogs->msgWindows[0].captions, Texts{"42"});
}

TEST_F(MsgMioTest, TheLogoOffersTheSqlTextOnlyWhenThereIsOne) {
  // No SQL text: the logo stays disabled and a click does nothing.
  dialogs->OnMsgWindow([](FrmMsgBox& w) {
    EXPECT_FALSE(w.LogoEnabled());
    w.ClickLogo();
    w.ClickButton(0);
  });
  EXPECT_EQ(r.MsgMio("T", "M", Variant("A;B"), 0, 1), 0);
  EXPECT_TRUE(dialogs->sqlViewers.empty());

  // With one: the viewer shows exactly that text over the window, which stays up afterwards
  // and is activated again.
  const std::string sql = "SELECT * FROM campos WHERE nombre = 'O''Brien'\r\n  AND x = 1";
  dialogs->OnMsgWindow([](FrmMsgBox& w) {
    EXPECT_TRUE(w.LogoEnabled());
    // Roles are set on activation, so this change counts only because closing the viewer activates
    // the window again. Enter then answers 1, although the call asked for button 0.
    w.IdxDefault = 1;  // the next activation gives Enter to the second button
    w.ClickLogo();
    EXPECT_FALSE(w.Hidden());
    EXPECT_EQ(w.DefaultButton(), 1);
    w.PressEnter();
  });
  dialogs->CloseSqlViewer();
  EXPECT_EQ(r.MsgMio("T", "M", Variant("A;B"), 0, 1, 0, nullptr, 0, sql), 1);
  ASSERT_EQ(dialogs->sqlViewers.size(), 1u);
  EXPECT_EQ(dialogs->sqlViewers[0].text, sql);
  // The first call of this test recorded entry 0, so the window with the SQL text is entry 1.
  EXPECT_TRUE(dialogs->msgWindows[1].logoEnabled);
  EXPECT_EQ(dialogs->msgWindows[1].sql, sql);
}

// Outside debug mode the viewer's failure ends inside ClickLogo and the script goes on to press a
// button. In debug mode it passes through ClickLogo and MsgMio to the caller, so the second script
// needs no button.
TEST_F(MsgMioTest, AFailingViewerStaysInsideTheWindowOutsideDebugMode) {
  Session().Globales().ModoDepuracion = false;
  dialogs->OnMsgWindow([](FrmMsgBox& w) {
    w.ClickLogo();  // the failure is skipped
    w.ClickButton(0);
  });
  dialogs->OnSqlViewer([](OutSQL&) { Raise(err::ObjectClosed); });
  EXPECT_EQ(r.MsgMio("T", "M", Variant("A;B"), 0, 1, 0, nullptr, 0, "SELECT 1"), 0);

  Session().Globales().ModoDepuracion = true;
  dialogs->OnMsgWindow([](FrmMsgBox& w) { w.ClickLogo(); });
  dialogs->OnSqlViewer([](OutSQL&) { Raise(err::ObjectClosed); });
  EXPECT_EQ(FailureOf([&] { r.MsgMio("T", "M", Variant("A;B"), 0, 1, 0, nullptr, 0, "SELECT 1"); }),
            err::ObjectClosed);
  // The flag belongs to the session and outlives the fixture, so it is put back here for the tests
  // that follow.
  Session().Globales().ModoDepuracion = false;
}

// With no dialogs installed there is nobody to ask: the title, message and options go to stderr
// and the answer is the escape index, 1 here. The capture has to start before the call to catch
// the text.
TEST(MsgMioHeadless, WritesTheMessageAndAnswersAsClosed) {
  UseDialogs none(nullptr);
  LumRutinas r;
  testing::internal::CaptureStderr();
  const uint8_t result = r.MsgMio("Pregunta", "¿Seguir?", Variant("Si;No"), 0, 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, 1);
  EXPECT_NE(err.find("[Pregunta] ¿Seguir? (Si|No)"), std::string::npos);
}

}  // namespace
}  // namespace lum
