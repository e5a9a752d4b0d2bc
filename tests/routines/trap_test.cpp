#include "lumapp/routines/Trap.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "lumapp/base/Failure.h"
#include "lumapp/routines/FrmMsgBox.h"
#include "lumapp/routines/LumRutinas.h"
#include "support/ScriptedDialogs.h"

namespace lum {
namespace {

using test::ScriptedDialogs;
using test::UseDialogs;

class TrapTest : public ::testing::Test {
 protected:
  void SetUp() override { CurrentFailure().Clear(); }
  void TearDown() override { CurrentFailure().Clear(); }

  std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
  UseDialogs use{dialogs};
};

// A three-step operation whose second step fails `failures` times before it succeeds.
struct Operation {
  int failures = 1;
  int attempts = 0;
  std::string ran;

  void Run(Trap& trap) {
    trap.Step([&] { ran += "1"; });
    trap.Step([&] {
      ++attempts;
      if (attempts <= failures) Raise(err::TypeMismatch);
      ran += "2";
    });
    trap.Step([&] { ran += "3"; });
  }
};

TEST_F(TrapTest, EachVariantAnswersAFailedStep) {
  struct Case {
    const char* name;
    std::function<Trap()> make;
    std::function<void(ScriptedDialogs&)> script;
    std::string ran;  // the steps that completed
    int attempts;     // runs of the failing step
    bool left;
  } cases[] = {
      {"silent skips the step", [] { return Trap::Silent(true); }, [](ScriptedDialogs&) {}, "13", 1,
       false},
      {"three-way Ignore goes on", [] { return Trap::ThreeWay(true, "T", "P "); },
       [](ScriptedDialogs& d) { d.Answer(MsgBoxResult::Ignore); }, "13", 1, false},
      {"three-way Retry runs the step again", [] { return Trap::ThreeWay(true, "T", "P "); },
       [](ScriptedDialogs& d) { d.Answer(MsgBoxResult::Retry); }, "123", 2, false},
      {"three-way Abort leaves", [] { return Trap::ThreeWay(true, "T", "P "); },
       [](ScriptedDialogs& d) { d.Answer(MsgBoxResult::Abort); }, "1", 1, true},
      {"two-way Ignorar goes on", [] { return Trap::TwoWay(true); },
       [](ScriptedDialogs& d) { d.PressButton(1); }, "13", 1, false},
      {"two-way Cancelar leaves", [] { return Trap::TwoWay(true); },
       [](ScriptedDialogs& d) { d.PressButton(0); }, "1", 1, true},
      {"two-way Enter is Cancelar", [] { return Trap::TwoWay(true); },
       [](ScriptedDialogs& d) { d.PressEnter(); }, "1", 1, true},
      {"two-way Escape is Ignorar", [] { return Trap::TwoWay(true); },
       [](ScriptedDialogs& d) { d.PressEscape(); }, "13", 1, false},
      {"two-way closed window is Ignorar", [] { return Trap::TwoWay(true); },
       [](ScriptedDialogs& d) { d.CloseMsgWindow(); }, "13", 1, false},
      {"notice leaves after OK", [] { return Trap::Notice(true, "Aviso"); },
       [](ScriptedDialogs& d) { d.Answer(MsgBoxResult::OK); }, "1", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = std::make_shared<ScriptedDialogs>();
    UseDialogs scoped(d);
    c.script(*d);
    Trap trap = c.make();
    Operation op;
    op.Run(trap);
    EXPECT_EQ(op.ran, c.ran);
    EXPECT_EQ(op.attempts, c.attempts);
    EXPECT_EQ(trap.Left(), c.left);
    EXPECT_TRUE(trap.Failed());
    EXPECT_EQ(trap.Number(), err::TypeMismatch);
    EXPECT_EQ(d->Pending(), 0u);
  }
}

TEST_F(TrapTest, RetryAsOftenAsTheUserAsks) {
  dialogs->Answer(MsgBoxResult::Retry).Answer(MsgBoxResult::Retry).Answer(MsgBoxResult::Retry);
  Trap trap = Trap::ThreeWay(true, "Error inesperado", "Ocurrio el error ");
  Operation op;
  op.failures = 3;
  op.Run(trap);
  EXPECT_EQ(op.ran, "123");
  EXPECT_EQ(op.attempts, 4);
  EXPECT_EQ(dialogs->messageBoxes.size(), 3u);
}

TEST_F(TrapTest, DebugModeLetsTheFailureReachTheCaller) {
  for (TrapKind kind : {TrapKind::Silent, TrapKind::TwoWay, TrapKind::ThreeWay, TrapKind::Notice}) {
    SCOPED_TRACE(static_cast<int>(kind));
    Trap trap(kind, false, "T", "P ");
    Operation op;
    int32_t number = 0;
    try {
      op.Run(trap);
    } catch (const Failure& f) {
      number = f.Number();
    }
    EXPECT_EQ(number, err::TypeMismatch);
    EXPECT_EQ(op.ran, "1");
    EXPECT_FALSE(trap.Failed());
    EXPECT_EQ(CurrentFailure().Number, 0);  // nothing was trapped
  }
  EXPECT_TRUE(dialogs->messageBoxes.empty());
  EXPECT_TRUE(dialogs->msgWindows.empty());
}

TEST_F(TrapTest, ThreeWayShowsPrefixNumberAndDescriptionUnderItsTitle) {
  dialogs->Answer(MsgBoxResult::Ignore).Answer(MsgBoxResult::Ignore);
  Trap trap = Trap::ThreeWay(true, "Error inesperado", "Ocurrió el error No. ");
  trap.Step([] { Raise(err::TypeMismatch); });
  Trap untitled = Trap::ThreeWay(true, "", "Ocurrio el Error ");
  untitled.Step([] { Raise(err::KeyExists, "Clave repetida"); });
  ASSERT_EQ(dialogs->messageBoxes.size(), 2u);
  EXPECT_EQ(dialogs->messageBoxes[0].text, "Ocurrió el error No. 13: Type mismatch");
  EXPECT_EQ(dialogs->messageBoxes[0].title, "Error inesperado");
  EXPECT_EQ(dialogs->messageBoxes[0].buttons, MsgBoxButtons::AbortRetryIgnore);
  EXPECT_EQ(dialogs->messageBoxes[1].text, "Ocurrio el Error 457: Clave repetida");
  EXPECT_EQ(dialogs->messageBoxes[1].title, "");
}

TEST_F(TrapTest, TwoWayAsksInTheMessageWindow) {
  dialogs->PressButton(1);
  Trap trap = Trap::TwoWay(true);
  trap.Step([] { Raise(-2147467259, "Tabla inexistente"); });
  ASSERT_EQ(dialogs->msgWindows.size(), 1u);
  const auto& w = dialogs->msgWindows[0];
  EXPECT_EQ(w.caption, "Error inesperado");
  EXPECT_EQ(w.message, "Ocurrio el error -2147467259: Tabla inexistente");
  EXPECT_EQ(w.captions, (std::vector<std::string>{"Cancelar", " Ignorar"}));
  EXPECT_EQ(w.widths, (std::vector<int32_t>{3000, 3000}));
  EXPECT_EQ(w.defaultButton, 0);
  EXPECT_EQ(w.cancelButton, 1);
  EXPECT_FALSE(w.logoEnabled);
  EXPECT_EQ(w.helpContext, 0);
  EXPECT_TRUE(dialogs->messageBoxes.empty());
}

TEST_F(TrapTest, NoticesShowTheirTextWithOK) {
  dialogs->Answer(MsgBoxResult::OK).Answer(MsgBoxResult::OK);
  Trap plain = Trap::Notice(true, "No tiene permisos", "Aviso");
  plain.Step([] { Raise(err::InvalidArgument); });
  Trap reporting =
      Trap::NoticeOf(true, "Error inesperado ", "RowColChange", MsgBoxIcon::Exclamation);
  reporting.Step([] { Raise(err::BofOrEof, "Sin fila"); });
  ASSERT_EQ(dialogs->messageBoxes.size(), 2u);
  EXPECT_EQ(dialogs->messageBoxes[0].text, "No tiene permisos");
  EXPECT_EQ(dialogs->messageBoxes[0].title, "Aviso");
  EXPECT_EQ(dialogs->messageBoxes[0].buttons, MsgBoxButtons::OK);
  EXPECT_EQ(dialogs->messageBoxes[1].text, "Error inesperado 3021: Sin fila");
  EXPECT_EQ(dialogs->messageBoxes[1].title, "RowColChange");
  EXPECT_EQ(dialogs->messageBoxes[1].icon, MsgBoxIcon::Exclamation);
  EXPECT_TRUE(plain.Left());
  EXPECT_TRUE(reporting.Left());
}

TEST_F(TrapTest, TestsAnswerAndIgnoredFailedTestsRunWhatTheyGuard) {
  struct Case {
    const char* name;
    MsgBoxResult answer;
    bool result;
    int runs;
    bool left;
  } cases[] = {
      {"ignored: answers true", MsgBoxResult::Ignore, true, 1, false},
      {"retried: the test's own answer", MsgBoxResult::Retry, false, 2, false},
      {"aborted: false and left", MsgBoxResult::Abort, false, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = std::make_shared<ScriptedDialogs>();
    UseDialogs scoped(d);
    d->Answer(c.answer);
    Trap trap = Trap::ThreeWay(true, "Error inesperado", "Ocurrio el error ");
    int runs = 0;
    bool guarded = false;
    const bool result = trap.Test([&] {
      if (++runs == 1) Raise(err::InvalidUseOfNull);
      return false;
    });
    if (result) trap.Step([&] { guarded = true; });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(guarded, c.result);
    EXPECT_EQ(runs, c.runs);
    EXPECT_EQ(trap.Left(), c.left);
  }
  // A silent trap resumes after the failed test as well.
  Trap silent = Trap::Silent(true);
  EXPECT_TRUE(silent.Test([]() -> bool { Raise(err::TypeMismatch); }));
  EXPECT_FALSE(silent.Test([] { return false; }));
}

TEST_F(TrapTest, NothingRunsAfterLeaving) {
  dialogs->Answer(MsgBoxResult::Abort);
  Trap trap = Trap::ThreeWay(true, "T", "P ");
  int later = 0;
  trap.Step([] { Raise(err::Overflow); });
  EXPECT_FALSE(trap.Step([&] { ++later; }));
  EXPECT_FALSE(trap.Test([&] {
    ++later;
    return true;
  }));
  EXPECT_FALSE(trap.Steps([&] { ++later; }, [&] { ++later; }));
  EXPECT_EQ(later, 0);
  EXPECT_EQ(dialogs->messageBoxes.size(), 1u);
}

TEST_F(TrapTest, StepsRunsEveryStepAndSaysWhetherAllCompleted) {
  Trap trap = Trap::Silent(true);
  std::string ran;
  EXPECT_TRUE(trap.Steps([&] { ran += "a"; }, [&] { ran += "b"; }));
  EXPECT_FALSE(trap.Steps([&] { ran += "c"; }, [] { Raise(err::Overflow); }, [&] { ran += "d"; }));
  EXPECT_TRUE(trap([&] { ran += "e"; }));
  EXPECT_EQ(ran, "abcde");
}

TEST_F(TrapTest, TheCurrentFailureRecordStaysUntilErrorClearTrue) {
  Trap trap = Trap::Silent(true);
  trap.Step([] { Raise(err::SubscriptOutOfRange); });
  trap.Step([] { Raise(err::KeyExists, "Repetida"); });
  EXPECT_EQ(trap.Number(), err::KeyExists);
  EXPECT_EQ(trap.Description(), "Repetida");
  EXPECT_EQ(CurrentFailure().Number, err::KeyExists);
  EXPECT_EQ(CurrentFailure().Description, "Repetida");

  // A later successful step does not clear it.
  trap.Step([] {});
  EXPECT_EQ(CurrentFailure().Number, err::KeyExists);

  LumRutinas r;
  r.ErrorId = 42;
  r.ErrorDescripcion = "desc";
  r.ErrorSQL = "SELECT 1";
  r.ErrorClear();
  EXPECT_EQ(r.ErrorId, 0);
  EXPECT_EQ(r.ErrorDescripcion, "");
  EXPECT_EQ(r.ErrorSQL, "");
  EXPECT_EQ(CurrentFailure().Number, err::KeyExists);  // untouched without ClearVB

  r.ErrorId = 7;
  r.ErrorClear(true);
  EXPECT_EQ(r.ErrorId, 0);
  EXPECT_EQ(CurrentFailure().Number, 0);
  EXPECT_EQ(CurrentFailure().Description, "");
}

TEST_F(TrapTest, ChosenNumbersAreSkippedOrHandledAndTheRestReported) {
  dialogs->Answer(MsgBoxResult::OK).Answer(MsgBoxResult::Ignore);
  std::vector<int32_t> handled;
  // The standard title and prefix; more numbers than are kept in place; a number given twice
  // goes to its first handler.
  Trap trap = Trap::ThreeWay(true);
  trap.Skip(6145)
      .On(err::KeyExists,
          [&](const Failure& f) {
            handled.push_back(f.Number());
            CurrentDialogs().MessageBox("El Campo << X >> Esta repetido", MsgBoxButtons::OK,
                                        MsgBoxIcon::None, "");
          })
      .Skip(err::SubscriptOutOfRange)
      .On(err::KeyExists, [&](const Failure&) { handled.push_back(-1); });
  std::string ran;
  trap.Step([] { Raise(6145, "skipped"); });
  trap.Step([&] { ran += "a"; });
  trap.Step([] { Raise(err::KeyExists); });
  trap.Step([&] { ran += "b"; });
  trap.Step([] { Raise(err::SubscriptOutOfRange); });
  trap.Step([] { Raise(err::Overflow); });
  trap.Step([&] { ran += "c"; });
  EXPECT_EQ(ran, "abc");
  EXPECT_EQ(handled, (std::vector<int32_t>{err::KeyExists}));
  ASSERT_EQ(dialogs->messageBoxes.size(), 2u);
  EXPECT_EQ(dialogs->messageBoxes[0].text, "El Campo << X >> Esta repetido");
  EXPECT_EQ(dialogs->messageBoxes[1].text, "Ocurrio el error 6: Overflow");
  EXPECT_EQ(dialogs->messageBoxes[1].title, "Error inesperado");
  EXPECT_FALSE(trap.Left());
}

TEST_F(TrapTest, OtherExceptionsAreTrappedAsNumberedFailures) {
  struct Case {
    const char* name;
    std::function<void()> step;
    int32_t number;
    std::string description;
  } cases[] = {
      {"standard exception", [] { throw std::out_of_range("posicion fuera de rango"); },
       err::InvalidArgument, "posicion fuera de rango"},
      {"out of memory", [] { throw std::bad_alloc(); }, 7, "Out of memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trap trap = Trap::Silent(true);
    EXPECT_FALSE(trap.Step(c.step));
    EXPECT_EQ(trap.Number(), c.number);
    EXPECT_EQ(trap.Description(), c.description);
    EXPECT_EQ(CurrentFailure().Number, c.number);
  }
}

TEST_F(TrapTest, HeadlessDialogsAnswerAsAClosedWindow) {
  UseDialogs none(nullptr);  // the headless default
  testing::internal::CaptureStderr();
  Trap threeWay = Trap::ThreeWay(true, "Error inesperado", "Ocurrio el error ");
  Operation op3;
  op3.Run(threeWay);  // Abort
  Trap twoWay = Trap::TwoWay(true);
  Operation op2;
  op2.Run(twoWay);  // the closed window answers " Ignorar"
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(op3.ran, "1");
  EXPECT_TRUE(threeWay.Left());
  EXPECT_EQ(op2.ran, "13");
  EXPECT_FALSE(twoWay.Left());
  EXPECT_NE(err.find("[Error inesperado] Ocurrio el error 13: Type mismatch"), std::string::npos);
}

}  // namespace
}  // namespace lum
