#pragma once
// The fixture of the Qt window tests: one QApplication for the test program, the session's
// dialogs set to a QtDialogs, and a driver that runs a script on each window as it is shown.
//
// A watchdog ends every window still open after a generous while, so that a script that fails to
// close its window reports a failure instead of hanging the test run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "lumapp/base/Regional.h"
#include "lumapp/contracts/companions/cGlobales.h"
#include "lumapp/qt/QtDialogs.h"
#include "lumapp/state/SessionState.h"

namespace lum::qt::test {

class QtWindowTest : public ::testing::Test {
 protected:
  using Script = std::function<void(QWidget&)>;

  static void SetUpTestSuite() {
    if (!qApp) {
      static int argc = 1;
      static char name[] = "lum_qt_test";
      static char* argv[] = {name, nullptr};
      new QApplication(argc, argv);  // lives for the whole program
    }
  }

  void SetUp() override {
    savedRegional_ = Regional::Current();
    Regional::Current().DecimalSeparator = ".";
    Regional::Current().ShortDate = "dd/MM/yyyy";
    dialogs_ = std::make_shared<QtDialogs>();
    Session().Dialogs = dialogs_;
    Session().ModoDepuracion = false;
    Session().Globales().ModoDepuracion = false;
    dialogs_->OnShown([this](QWidget& w) { RunNext(w); });
    watchdog_.setInterval(kWatchdogMs);
    QObject::connect(&watchdog_, &QTimer::timeout, [this] { EndStuckWindows(); });
    watchdog_.start();
  }

  void TearDown() override {
    watchdog_.stop();
    EXPECT_TRUE(scripts_.empty()) << scripts_.size() << " window script(s) never ran";
    Session().Dialogs = nullptr;
    Session().ModoDepuracion = false;
    Session().Globales().ModoDepuracion = false;
    Regional::Current() = savedRegional_;
  }

  // The next window shown runs `script`; a window with no script left fails the test.
  void Then(Script script) { scripts_.push_back(std::move(script)); }

  // Sends a key to the window's focused control, as the keyboard does.
  static void Press(QWidget& w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(Target(w), key, mods);
  }
  static void Type(QWidget& w, const char* utf8) {
    QTest::keyClicks(Target(w), QString::fromUtf8(utf8));
  }
  static QWidget* Target(QWidget& w) {
    if (QWidget* f = w.focusWidget()) return f;
    return &w;
  }

  std::shared_ptr<QtDialogs> dialogs_;
  int stuck_ = 0;  // windows the watchdog had to end

 private:
  static constexpr int kWatchdogMs = 20000;

  void RunNext(QWidget& w) {
    if (scripts_.empty()) {
      ADD_FAILURE() << "window " << w.objectName().toStdString() << " shown without a script";
      if (auto* d = qobject_cast<QDialog*>(&w)) d->done(0);
      return;
    }
    Script s = std::move(scripts_.front());
    scripts_.pop_front();
    s(w);
  }

  void EndStuckWindows() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* d = qobject_cast<QDialog*>(w);
      if (d && d->isVisible()) {
        ++stuck_;
        ADD_FAILURE() << "window " << d->objectName().toStdString() << " was left open";
        d->done(0);
      }
    }
  }

  std::deque<Script> scripts_;
  QTimer watchdog_;
  Regional savedRegional_;
};

}  // namespace lum::qt::test
