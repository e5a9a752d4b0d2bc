#include "lumapp/routines/OutSQL.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lumapp/routines/LumRutinas.h"
#include "support/ScriptedDialogs.h"

namespace lum {
namespace {

using test::ScriptedDialogs;
using test::UseDialogs;

TEST(VerSQL, ShowsTheTextWithTheArrowAndPutsTheCallersPointerBack) {
  struct Case {
    const char* name;
    MousePointer before;
    void (*script)(OutSQL&);
  } cases[] = {
      {"hourglass, closed with Aceptar", MousePointer::Hourglass, [](OutSQL& w) { w.ClickOK(0); }},
      {"hourglass, window closed", MousePointer::Hourglass, [](OutSQL& w) { w.Close(); }},
      {"arrow, closed with Aceptar", MousePointer::Arrow, [](OutSQL& w) { w.ClickOK(0); }},
      {"default, window closed", MousePointer::Default, [](OutSQL& w) { w.Close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = std::make_shared<ScriptedDialogs>();
    UseDialogs scoped(d);
    d->Pointer(c.before);
    d->OnSqlViewer(c.script);
    LumRutinas().VerSQL("SELECT 1");
    ASSERT_EQ(d->sqlViewers.size(), 1u);
    EXPECT_EQ(d->sqlViewers[0].text, "SELECT 1");
    EXPECT_EQ(d->sqlViewers[0].pointer, MousePointer::Default);
    EXPECT_EQ(d->Pointer(), c.before);
  }
}

TEST(VerSQL, AnEmptyTextShowsAnEmptyBoxAndEditsAreDiscarded) {
  auto d = std::make_shared<ScriptedDialogs>();
  UseDialogs scoped(d);
  std::string seen = "x";
  d->OnSqlViewer([&](OutSQL& w) {
    seen = w.TxtSQL;
    EXPECT_EQ(w.Caption(), std::string("Cadena SQL"));
    w.TxtSQL = "typed by the user";
    w.ClickOK(0);
  });
  LumRutinas().VerSQL("");
  EXPECT_EQ(seen, "");
  EXPECT_EQ(d->sqlViewers.at(0).text, "");
}

TEST(OutSQLModel, OnlyTheFirstOKButtonUnloadsAndUnloadHappensOnce) {
  auto d = std::make_shared<ScriptedDialogs>();
  UseDialogs scoped(d);
  d->Pointer(MousePointer::Hourglass);
  OutSQL w;
  w.Sentencia = "UPDATE t SET a = 1";
  w.Load();
  EXPECT_TRUE(w.Loaded());
  EXPECT_FALSE(w.Descargado);
  EXPECT_EQ(w.TxtSQL, "UPDATE t SET a = 1");
  EXPECT_EQ(w.PunteroMouse, static_cast<int16_t>(MousePointer::Hourglass));
  w.ClickOK(1);
  EXPECT_TRUE(w.Loaded());
  EXPECT_EQ(d->Pointer(), MousePointer::Default);
  w.ClickOK(0);
  EXPECT_TRUE(w.Descargado);
  EXPECT_EQ(d->Pointer(), MousePointer::Hourglass);
  // The caller changes the pointer later; unloading again must not put the old one back.
  d->Pointer(MousePointer::Arrow);
  w.Unload();
  EXPECT_EQ(d->Pointer(), MousePointer::Arrow);
}

TEST(VerSQLHeadless, WritesTheTextAndReturns) {
  UseDialogs none(nullptr);
  CurrentDialogs().Pointer(MousePointer::Hourglass);
  testing::internal::CaptureStderr();
  LumRutinas().VerSQL("SELECT nombre FROM campos");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[Cadena SQL] SELECT nombre FROM campos"), std::string::npos);
  EXPECT_EQ(CurrentDialogs().Pointer(), MousePointer::Hourglass);
  CurrentDialogs().Pointer(MousePointer::Default);
}

}  // namespace
}  // namespace lum
