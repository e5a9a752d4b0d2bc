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
// A long run of steps reads best as `trap.Steps([&] {...}, [&] {...}, ...)` or `trap([&] {...})`.
//
// When a step fails: Silent skips it; TwoWay asks through MsgMio ("Cancelar; Ignorar"); ThreeWay
// asks through the system message box (Abort, Retry, Ignore) with the trap's title and prefix;
// Notice shows its text with OK and leaves. Retry runs the step again, Ignore goes on with the next
// step (a failed Test answers true, so what it guards runs), Abort/Cancel leave: every later Step
// and Test is skipped. The failure is kept as the current failure record (lum::CurrentFailure()).
// A trap that does not trap (debug mode) runs the steps plainly and lets failures reach the caller.
//
// Failures other than lum::Failure are trapped too: std::bad_alloc as 7 ("Out of memory"), any
// other std::exception as 5 with its what() text, so nothing escapes a trapping operation.
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "lumapp/routines/Dialogs.h"

namespace lum {

class Failure;

enum class TrapKind { Silent, TwoWay, ThreeWay, Notice };

class LUM_API Trap {
 public:
  // TwoWay without a title or prefix uses "Error inesperado" and "Ocurrio el error ".
  Trap(TrapKind kind, bool traps, std::string title = {}, std::string prefix = {});

  static Trap Silent(bool traps) { return Trap(TrapKind::Silent, traps); }
  static Trap TwoWay(bool traps) { return Trap(TrapKind::TwoWay, traps); }
  static Trap ThreeWay(bool traps, std::string title, std::string prefix) {
    return Trap(TrapKind::ThreeWay, traps, std::move(title), std::move(prefix));
  }
  // ThreeWay with TwoWay's standard title and prefix (kept without a copy of their own).
  static Trap ThreeWay(bool traps) {
    Trap t(TrapKind::ThreeWay, traps);
    t.standardTitle_ = t.standardPrefix_ = true;
    return t;
  }
  // Notice: `text` is the whole message shown with OK (no number or description added).
  static Trap Notice(bool traps, std::string text, std::string title = {}) {
    return Trap(TrapKind::Notice, traps, std::move(title), std::move(text));
  }
  // A notice that reports the failure: prefix + number + ": " + description, with OK, then leave.
  static Trap NoticeOf(bool traps, std::string prefix, std::string title = {},
                       MsgBoxIcon icon = MsgBoxIcon::None) {
    Trap t(TrapKind::Notice, traps, std::move(title), std::move(prefix));
    t.appendFailure_ = true;
    t.icon_ = icon;
    return t;
  }

  // A failure with this number is skipped silently, whatever the variant (the next step runs).
  Trap& Skip(int32_t number);
  // A failure with this number is given to `handler` (which may show its own notice), and the
  // operation goes on with the next step, as after Ignore.
  Trap& On(int32_t number, std::function<void(const Failure&)> handler);
  // The icon of the message box of ThreeWay and Notice (none by default).
  Trap& Icon(MsgBoxIcon icon) {
    icon_ = icon;
    return *this;
  }

  // Runs one step; false when it did not complete (skipped, ignored or left). The step is a plain
  // call inside a try: it costs nothing more while nothing fails; a failure is handled out of line.
  template <class F>
  bool Step(F&& step) {
    if (left_) return false;
    if (!traps_) {
      step();
      return true;
    }
    for (;;) {
      try {
        step();
        return true;
      } catch (const std::exception& e) {
        Caught(e);
      }
      if (Handled() != Answer::Retry) return false;
    }
  }
  template <class F>
  bool operator()(F&& step) {
    return Step(std::forward<F>(step));
  }
  // Runs a test; a failure that is ignored answers true. Skipped after leaving: false.
  template <class F>
  bool Test(F&& test) {
    if (left_) return false;
    if (!traps_) return static_cast<bool>(test());
    for (;;) {
      try {
        return static_cast<bool>(test());
      } catch (const std::exception& e) {
        Caught(e);
      }
      // Resuming after a failed test runs what it guards.
      const Answer a = Handled();
      if (a != Answer::Retry) return a == Answer::Ignore;
    }
  }
  // Runs several steps in order, each one trapped on its own; true when all completed.
  template <class... F>
  bool Steps(F&&... steps) {
    bool all = true;
    ((all = Step(std::forward<F>(steps)) && all), ...);
    return all;
  }

  bool Left() const { return left_; }      // the operation must leave (Abort / Cancel / Notice)
  bool Failed() const { return failed_; }  // any step failed (whatever the answer)
  bool Traps() const { return traps_; }
  TrapKind Kind() const { return kind_; }
  int32_t Number() const { return number_; }  // the last failure's number
  const std::string& Description() const { return description_; }

  // The message the report of a failure shows: prefix + number + ": " + description.
  std::string ReportText(int32_t number, const std::string& description) const;

 private:
  enum class Answer { Retry, Ignore, Leave };
  // Keeps the failure a step raised: a lum::Failure as it is, std::bad_alloc as 7, any other
  // std::exception as 5 with its what() text.
  void Caught(const std::exception& e);
  // The answer to the failure kept (Leave marks the trap left); runs outside the catch.
  Answer Handled();
  Answer Report(int32_t number, const std::string& description);
  const std::string& Title() const;
  const std::string& Prefix() const;

  TrapKind kind_;
  bool traps_;
  std::string title_;
  std::string prefix_;
  bool standardTitle_ = false;   // "Error inesperado" in place of title_
  bool standardPrefix_ = false;  // "Ocurrio el error " in place of prefix_
  bool appendFailure_ = false;
  MsgBoxIcon icon_ = MsgBoxIcon::None;
  bool left_ = false;
  bool failed_ = false;
  int32_t number_ = 0;
  std::string description_;
  // The numbers given to Skip and On (a null handler skips); most traps have one or two, kept in
  // place, the rest in `moreSpecial_`.
  using Special = std::pair<int32_t, std::function<void(const Failure&)>>;
  std::array<Special, 2> special_{};
  uint8_t specialCount_ = 0;
  std::vector<Special> moreSpecial_;
  void AddSpecial(int32_t number, std::function<void(const Failure&)> handler);
  const Special* FindSpecial(int32_t number) const;
};

}  // namespace lum
