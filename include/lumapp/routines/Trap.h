#pragma once
// lum::Trap: the error-report pattern of every operation that traps failures.
//
// An operation makes one trap with its variant and whether it traps at all (debug mode off), and
// runs each of its steps through it:
//
//   Trap trap = Trap::ThreeWay(!Session().ModoDepuracion, "Error inesperado", "Ocurrio el error ");
//   trap.Step([&] { f->Index = ...; });
//   if (trap.Test([&] { return x > 0; })) trap.Step([&] { ... });
//   if (trap.Left()) return nullptr;  // Abort/Cancel: leave through the normal exit
//
// When a step fails: Silent skips it; TwoWay asks through MsgMio ("Cancelar; Ignorar"); ThreeWay
// asks through the system message box (Abort, Retry, Ignore) with the trap's title and prefix;
// Notice shows its text with OK and leaves. Retry runs the step again, Ignore goes on with the next
// step (a failed Test answers true, so what it guards runs), Abort/Cancel leave: every later Step
// and Test is skipped. The failure is kept as the current failure record (lum::CurrentFailure()).
// A trap that does not trap (debug mode) runs the steps plainly and lets failures reach the caller.
#include <cstdint>
#include <functional>
#include <string>

namespace lum {

class Failure;

enum class TrapKind { Silent, TwoWay, ThreeWay, Notice };

class Trap {
 public:
  Trap(TrapKind kind, bool traps, std::string title = {}, std::string prefix = {});

  static Trap Silent(bool traps) { return Trap(TrapKind::Silent, traps); }
  static Trap TwoWay(bool traps) { return Trap(TrapKind::TwoWay, traps); }
  static Trap ThreeWay(bool traps, std::string title, std::string prefix) {
    return Trap(TrapKind::ThreeWay, traps, std::move(title), std::move(prefix));
  }
  // Notice: `text` is the whole message shown with OK (no number or description added).
  static Trap Notice(bool traps, std::string text, std::string title = {}) {
    return Trap(TrapKind::Notice, traps, std::move(title), std::move(text));
  }

  // Runs one step; false when it did not complete (skipped, ignored or left).
  bool Step(const std::function<void()>& step);
  // Runs a test; a failure that is ignored answers true. Skipped after leaving: false.
  bool Test(const std::function<bool()>& test);

  bool Left() const { return left_; }     // the operation must leave (Abort / Cancel / Notice)
  bool Failed() const { return failed_; } // any step failed (whatever the answer)
  int32_t Number() const { return number_; }
  const std::string& Description() const { return description_; }

 private:
  enum class Answer { Retry, Ignore, Leave };
  Answer Report(int32_t number, const std::string& description);

  TrapKind kind_;
  bool traps_;
  std::string title_;
  std::string prefix_;
  bool left_ = false;
  bool failed_ = false;
  int32_t number_ = 0;
  std::string description_;
};

}  // namespace lum
