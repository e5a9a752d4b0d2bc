#include "lumapp/routines/Trap.h"

#include <new>
#include <optional>
#include <stdexcept>

#include "lumapp/base/Failure.h"
#include "lumapp/routines/LumRutinas.h"

namespace lum {

namespace {

constexpr const char* kTwoWayTitle = "Error inesperado";
constexpr const char* kTwoWayPrefix = "Ocurrio el error ";

// Runs `body`, turning any exception into a lum::Failure; nullopt when it completed.
template <class Body>
std::optional<Failure> Catch(Body&& body) {
  try {
    body();
    return std::nullopt;
  } catch (const Failure& f) {
    return f;
  } catch (const std::bad_alloc&) {
    return Failure(err::OutOfMemory, "Out of memory");
  } catch (const std::exception& e) {
    return Failure(err::InvalidArgument, e.what());
  }
}

}  // namespace

Trap::Trap(TrapKind kind, bool traps, std::string title, std::string prefix)
    : kind_(kind), traps_(traps), title_(std::move(title)), prefix_(std::move(prefix)) {
  if (kind_ == TrapKind::TwoWay) {
    if (title_.empty()) title_ = kTwoWayTitle;
    if (prefix_.empty()) prefix_ = kTwoWayPrefix;
  }
}

Trap& Trap::Skip(int32_t number) {
  special_.emplace_back(number, nullptr);
  return *this;
}

Trap& Trap::On(int32_t number, std::function<void(const Failure&)> handler) {
  special_.emplace_back(number, std::move(handler));
  return *this;
}

std::string Trap::ReportText(int32_t number, const std::string& description) const {
  return prefix_ + std::to_string(number) + ": " + description;
}

bool Trap::Step(const std::function<void()>& step) {
  if (left_) return false;
  if (!traps_) {
    step();
    return true;
  }
  for (;;) {
    std::optional<Failure> f = Catch([&] { step(); });
    if (!f) return true;
    switch (Handle(*f)) {
      case Answer::Retry:
        continue;
      case Answer::Ignore:
        return false;
      case Answer::Leave:
        left_ = true;
        return false;
    }
  }
}

bool Trap::Test(const std::function<bool()>& test) {
  if (left_) return false;
  if (!traps_) return test();
  for (;;) {
    bool result = false;
    std::optional<Failure> f = Catch([&] { result = test(); });
    if (!f) return result;
    switch (Handle(*f)) {
      case Answer::Retry:
        continue;
      case Answer::Ignore:
        return true;  // resuming after a failed test runs what it guards
      case Answer::Leave:
        left_ = true;
        return false;
    }
  }
}

Trap::Answer Trap::Handle(const Failure& f) {
  failed_ = true;
  number_ = f.Number();
  description_ = f.Description();
  CurrentFailure().Set(f);
  for (const auto& [number, handler] : special_) {
    if (number != f.Number()) continue;
    if (handler) handler(f);
    return Answer::Ignore;
  }
  return Report(number_, description_);
}

Trap::Answer Trap::Report(int32_t number, const std::string& description) {
  switch (kind_) {
    case TrapKind::Silent:
      return Answer::Ignore;
    case TrapKind::TwoWay: {
      LumRutinas r;
      uint8_t pressed = r.MsgMio(title_, ReportText(number, description),
                                 Variant("Cancelar; Ignorar"), 0, 1, 3000);
      return pressed == 0 ? Answer::Leave : Answer::Ignore;
    }
    case TrapKind::ThreeWay: {
      MsgBoxResult answer = CurrentDialogs().MessageBox(
          ReportText(number, description), MsgBoxButtons::AbortRetryIgnore, icon_, title_);
      if (answer == MsgBoxResult::Retry) return Answer::Retry;
      if (answer == MsgBoxResult::Ignore) return Answer::Ignore;
      return Answer::Leave;
    }
    case TrapKind::Notice: {
      std::string text = appendFailure_ ? ReportText(number, description) : prefix_;
      CurrentDialogs().MessageBox(text, MsgBoxButtons::OK, icon_, title_);
      return Answer::Leave;
    }
  }
  return Answer::Leave;
}

}  // namespace lum
