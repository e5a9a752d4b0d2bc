// The message window on real Qt windows: what MsgMio returns for the user's keys and clicks, and
// that the window draws the model's layout at the screen's scale.
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <string>
#include <vector>

#include "lumapp/routines/FrmMsgBox.h"
#include "lumapp/routines/LumRutinas.h"
#include "qt/ModelWindow.h"
#include "qt_fixture.h"

namespace lum::qt::test {
namespace {

using MsgWindowTest = QtWindowTest;

QPushButton* Button(QWidget& w, int i) {
  return w.findChild<QPushButton*>(QString("Boton(%1)").arg(i));
}

TEST(TwipsTest, ScalesFifteenTwipsAPixelAt96Dpi) {
  struct Case {
    int32_t twips;
    double dpi;
    int pixels;
  } cases[] = {
      {1500, 96, 100}, {1815, 96, 121},  {15, 96, 1},      {7, 96, 0},       {8, 96, 1},
      {0, 96, 0},      {1500, 144, 150}, {1440, 120, 120}, {6780, 192, 904}, {-300, 96, -20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.twips) + " twips at " + std::to_string(c.dpi));
    EXPECT_EQ(TwipsToPixels(c.twips, c.dpi), c.pixels);
  }
}

// Each case: an option list, the Enter and Escape indexes, what the user does, the result.
TEST_F(MsgWindowTest, ReturnsTheButtonTheUserChose) {
  struct Case {
    const char* name;
    const char* options;
    uint8_t enter, escape;
    std::function<void(QWidget&)> user;
    uint8_t expected;
  } cases[] = {
      {"Enter presses the default", "Cancelar; Ignorar", 0, 1,
       [](QWidget& w) { Press(w, Qt::Key_Return); }, 0},
      {"keypad Enter too", "Cancelar; Ignorar", 1, 0, [](QWidget& w) { Press(w, Qt::Key_Enter); },
       1},
      {"Escape presses the cancel button", "Cancelar; Ignorar", 0, 1,
       [](QWidget& w) { Press(w, Qt::Key_Escape); }, 1},
      {"a click", "Reparar; Ignorar; Salir", 0, 2,
       [](QWidget& w) { QTest::mouseClick(Button(w, 1), Qt::LeftButton); }, 1},
      {"Tab then Enter presses the focused button", "Reparar; Ignorar; Salir", 0, 2,
       [](QWidget& w) {
         Press(w, Qt::Key_Tab);
         Press(w, Qt::Key_Return);
       },
       1},
      {"Space presses the focused button", "Reparar; Ignorar; Salir", 2, 0,
       [](QWidget& w) { Press(w, Qt::Key_Space); }, 2},
      {"closing the window answers Escape's index", "Reparar; Ignorar; Salir", 0, 2,
       [](QWidget& w) { w.close(); }, 2},
      {"Escape without a cancel button does nothing", "Uno; Dos", 0, 5,
       [](QWidget& w) {
         Press(w, Qt::Key_Escape);
         EXPECT_TRUE(w.isVisible());
         QTest::mouseClick(Button(w, 1), Qt::LeftButton);
       },
       1},
      {"without a default Enter presses the focused button", "Uno; Dos", 9, 0,
       [](QWidget& w) {
         Press(w, Qt::Key_Tab);
         Press(w, Qt::Key_Return);
       },
       1},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Then(c.user);
    LumRutinas r;
    EXPECT_EQ(r.MsgMio("Pregunta", "Elija", Variant(c.options), c.enter, c.escape), c.expected);
  }
}

// The window puts every control where the model says, in pixels of the screen's logical dpi.
TEST_F(MsgWindowTest, DrawsTheModelLayout) {
  struct Case {
    const char* options;
    int16_t width;
  } cases[] = {{"Cancelar; Ignorar", 1500}, {"A;B;C;D;E;F;G;H", 1000}, {"Uno;", 3000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    FrmMsgBox model;
    model.TituloDlg = "Título";
    model.MensajeDlg = "Mensaje";
    model.MsgBotones = c.options;
    model.AncBoton = c.width;
    model.idxCancel = 0;
    model.Load();
    Then([&](QWidget& w) {
      auto* win = static_cast<ModelWindow*>(&w);
      auto px = [&](int32_t t) { return win->Px(t); };
      EXPECT_EQ(w.windowTitle().toStdString(), "Título");
      EXPECT_EQ(w.size(), QSize(px(model.WindowWidth()), px(model.WindowHeight())));
      auto* frame = w.findChild<QWidget*>("FraBotones");
      ASSERT_NE(frame, nullptr);
      EXPECT_EQ(frame->geometry(), QRect(px(FrmMsgBox::kFrameLeft), px(FrmMsgBox::kFrameTop),
                                         px(model.FrameWidth()), px(FrmMsgBox::kFrameHeight)));
      auto* shape = w.findChild<QWidget*>("ShapeBt");
      EXPECT_EQ(shape->geometry(), QRect(px(FrmMsgBox::kShapeLeft), px(FrmMsgBox::kShapeTop),
                                         px(model.ShapeWidth()), px(FrmMsgBox::kShapeHeight)));
      auto* label = w.findChild<QLabel*>("MsgDlg");
      EXPECT_EQ(label->text().toStdString(), "Mensaje");
      EXPECT_EQ(label->geometry(), QRect(px(FrmMsgBox::kLabelLeft), px(FrmMsgBox::kLabelTop),
                                         px(model.LabelWidth()), px(FrmMsgBox::kLabelHeight)));
      auto* logo = w.findChild<QPushButton*>("cmdLogo");
      EXPECT_EQ(logo->geometry(),
                QRect(0, 0, px(FrmMsgBox::kLogoWidth), px(FrmMsgBox::kLogoHeight)));
      ASSERT_GT(model.ButtonCount(), 0);
      EXPECT_EQ(Button(w, model.ButtonCount()), nullptr);
      for (int i = 0; i < model.ButtonCount(); ++i) {
        SCOPED_TRACE(i);
        QPushButton* b = Button(w, i);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->parentWidget(), frame);
        EXPECT_TRUE(b->isVisible());
        EXPECT_EQ(b->text().toStdString(), model.ButtonCaption(i));
        EXPECT_EQ(b->geometry(), QRect(px(model.ButtonLeft(i)), px(model.ButtonTop()),
                                       px(model.ButtonWidth(i)), px(model.ButtonHeight())));
        EXPECT_EQ(b->width(), px(c.width));
      }
      Press(w, Qt::Key_Escape);
    });
    dialogs_->ShowModal(model);
    EXPECT_TRUE(model.Hidden());
    EXPECT_EQ(model.IdxBoton, 0);
  }
}

TEST_F(MsgWindowTest, SevenButtonsTheLastKeepsTheRest) {
  Then([](QWidget& w) {
    EXPECT_EQ(Button(w, 6)->text().toStdString(), "G;H");
    EXPECT_EQ(Button(w, 7), nullptr);
    // Each button stands 300 twips after the one before it.
    const auto* win = static_cast<ModelWindow*>(&w);
    EXPECT_EQ(Button(w, 1)->x() - Button(w, 0)->x(), win->Px(1500 + 300));
    QTest::mouseClick(Button(w, 6), Qt::LeftButton);
  });
  LumRutinas r;
  EXPECT_EQ(r.MsgMio("T", "M", Variant("A;B;C;D;E;F;G;H"), 0, 0), 6);
}

TEST_F(MsgWindowTest, TheFocusFollowsTheModel) {
  Then([](QWidget& w) {
    // The default button gets the focus on activation and draws as the default.
    EXPECT_TRUE(Button(w, 1)->hasFocus());
    EXPECT_TRUE(Button(w, 1)->isDefault());
    EXPECT_FALSE(Button(w, 0)->isDefault());
    Press(w, Qt::Key_Tab);
    EXPECT_TRUE(Button(w, 2)->hasFocus());
    Press(w, Qt::Key_Escape);
  });
  LumRutinas r;
  EXPECT_EQ(r.MsgMio("T", "M", Variant("Uno; Dos; Tres"), 1, 0), 0);
}

// The logo button opens the SQL viewer over the message window; the message window goes on.
TEST_F(MsgWindowTest, TheLogoShowsTheSqlText) {
  const std::string sql = "SELECT *\nFROM cuentas WHERE nombre = 'Peña';";
  std::string shown;
  Then([](QWidget& w) {
    auto* logo = w.findChild<QPushButton*>("cmdLogo");
    ASSERT_TRUE(logo->isEnabled());
    QTest::mouseClick(logo, Qt::LeftButton);
    // Back from the viewer, the message window still waits for its answer.
    EXPECT_TRUE(w.isVisible());
    Press(w, Qt::Key_Return);
  });
  Then([&](QWidget& w) {
    EXPECT_EQ(w.objectName().toStdString(), "OutSQL");
    EXPECT_EQ(w.parentWidget()->objectName().toStdString(), "FrmMsgBox");
    shown = w.findChild<QPlainTextEdit*>("TxtSQL")->toPlainText().toStdString();
    QTest::mouseClick(w.findChild<QPushButton*>("OKButton(0)"), Qt::LeftButton);
  });
  LumRutinas r;
  EXPECT_EQ(r.MsgMio("T", "M", Variant("Uno; Dos"), 1, 0, 0, nullptr, 0, sql), 1);
  EXPECT_EQ(shown, sql);
}

TEST_F(MsgWindowTest, WithoutSqlTheLogoIsDisabledButDrawn) {
  Then([](QWidget& w) {
    auto* logo = w.findChild<QPushButton*>("cmdLogo");
    EXPECT_FALSE(logo->isEnabled());
    EXPECT_FALSE(logo->icon().pixmap(logo->iconSize(), QIcon::Disabled).isNull());
    QTest::mouseClick(logo, Qt::LeftButton);  // nothing opens
    Press(w, Qt::Key_Escape);
  });
  LumRutinas r;
  EXPECT_EQ(r.MsgMio("T", "M", Variant("Uno; Dos"), 0, 1), 1);
}

// The system message box: the answer for each button, the title, the icon.
TEST_F(MsgWindowTest, SystemMessageBoxAnswers) {
  struct Case {
    const char* name;
    MsgBoxButtons buttons;
    std::function<void(QMessageBox&)> user;
    MsgBoxResult expected;
  } cases[] = {
      {"OK by Enter", MsgBoxButtons::OK, [](QMessageBox& b) { Press(b, Qt::Key_Return); },
       MsgBoxResult::OK},
      {"OK by Escape", MsgBoxButtons::OK, [](QMessageBox& b) { Press(b, Qt::Key_Escape); },
       MsgBoxResult::OK},
      {"Retry", MsgBoxButtons::AbortRetryIgnore,
       [](QMessageBox& b) { b.button(QMessageBox::Retry)->click(); }, MsgBoxResult::Retry},
      {"Ignore", MsgBoxButtons::AbortRetryIgnore,
       [](QMessageBox& b) { b.button(QMessageBox::Ignore)->click(); }, MsgBoxResult::Ignore},
      {"Abort", MsgBoxButtons::AbortRetryIgnore,
       [](QMessageBox& b) { b.button(QMessageBox::Abort)->click(); }, MsgBoxResult::Abort},
      {"Escape aborts", MsgBoxButtons::AbortRetryIgnore,
       [](QMessageBox& b) { Press(b, Qt::Key_Escape); }, MsgBoxResult::Abort},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Then([&](QWidget& w) {
      auto* box = qobject_cast<QMessageBox*>(&w);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->text().toStdString(), "Ocurrio el error 13: Type mismatch");
      EXPECT_EQ(box->windowTitle().toStdString(), "Error inesperado");
      EXPECT_EQ(box->icon(), QMessageBox::Warning);
      c.user(*box);
    });
    EXPECT_EQ(dialogs_->MessageBox("Ocurrio el error 13: Type mismatch", c.buttons,
                                   MsgBoxIcon::Exclamation, "Error inesperado"),
              c.expected);
  }
}

TEST_F(MsgWindowTest, SystemMessageBoxWithoutTitleShowsTheApplicationTitle) {
  Then([](QWidget& w) {
    EXPECT_EQ(w.windowTitle().toStdString(), ApplicationTitle());
    EXPECT_EQ(qobject_cast<QMessageBox*>(&w)->icon(), QMessageBox::NoIcon);
    Press(w, Qt::Key_Return);
  });
  EXPECT_EQ(dialogs_->MessageBox("Aviso", MsgBoxButtons::OK, MsgBoxIcon::None, ""),
            MsgBoxResult::OK);
}

}  // namespace
}  // namespace lum::qt::test
