#include "lumapp/routines/Trap.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "lumapp/base/Failure.h"
#include "lumapp/routines/LumRutinas.h"

namespace lum {

namespace {
constexpr const char* kTwoWayTitle = "Error inesperado";
constexpr const char* kTwoWayPrefix = "Ocurrio el error ";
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

void Trap::Caught(const std::exception& e) {
  failed_ = true;
  if (const auto* f = dynamic_cast<const Failure*>(&e)) {
    number_ = f->Number();
    description_ = f->Description();
  } else if (dynamic_cast<const std::bad_alloc*>(&e)) {
    number_ = err::OutOfMemory;
    description_ = "Out of memory";
  } else {
    number_ = err::InvalidArgument;
    description_ = e.what();
  }
}

Trap::Answer Trap::Handled() {
  const Failure f(number_, description_);
  CurrentFailure().Set(f);
  const auto special = std::find_if(special_.begin(), special_.end(),
                                    [this](const auto& s) { return s.first == number_; });
  Answer answer = Answer::Ignore;
  if (special == special_.end())
    answer = Report(number_, description_);
  else if (special->second)
    special->second(f);
  if (answer == Answer::Leave) left_ = true;
  return answer;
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
