#include "lumapp/routines/Trap.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "lumapp/base/Failure.h"
#include "lumapp/routines/LumRutinas.h"

namespace lum {

Trap::Trap(TrapKind kind, bool traps, std::string title, std::string prefix)
    : kind_(kind), traps_(traps), title_(std::move(title)), prefix_(std::move(prefix)) {
  // Only for the two-way kind does an empty title or prefix switch on the standard text here.
  if (kind_ == TrapKind::TwoWay) {
    standardTitle_ = title_.empty();
    standardPrefix_ = prefix_.empty();
  }
}

const std::string& Trap::Title() const {
  static const std::string standard = "Error inesperado";
  return standardTitle_ ? standard : title_;
}

const std::string& Trap::Prefix() const {
  static const std::string standard = "Ocurrio el error ";
  return standardPrefix_ ? standard : prefix_;
}

Trap& Trap::Skip(int32_t number) {
  AddSpecial(number, nullptr);
  return *this;
}

Trap& Trap::On(int32_t number, std::function<void(const Failure&)> handler) {
  AddSpecial(number, std::move(handler));
  return *this;
}

// Fills the fixed array first and uses the vector only once that is full. FindSpecial searches in
// the same order, so when a number is given twice the earlier entry wins.
void Trap::AddSpecial(int32_t number, std::function<void(const Failure&)> handler) {
  if (specialCount_ < special_.size())
    special_[specialCount_++] = Special(number, std::move(handler));
  else
    moreSpecial_.emplace_back(number, std::move(handler));
}

// The first one given for the number, as they were given.
const Trap::Special* Trap::FindSpecial(int32_t number) const {
  for (uint8_t i = 0; i < specialCount_; ++i)
    if (special_[i].first == number) return &special_[i];
  for (const Special& s : moreSpecial_)
    if (s.first == number) return &s;
  return nullptr;
}

// With the standard prefix, number 5 and description "x" give "Ocurrio el error 5: x".
std::string Trap::ReportText(int32_t number, const std::string& description) const {
  return Prefix() + std::to_string(number) + ": " + description;
}

void Trap::Caught(const std::exception& e) {
  failed_ = true;
  if (const auto* f = dynamic_cast<const Failure*>(&e)) {
    number_ = f->Number();
    description_ = f->Description();
  } else if (dynamic_cast<const std::bad_alloc*>(&e)) {
    number_ = err::OutOfMemory;
    description_ = StandardDescription(err::OutOfMemory);
  } else {
    number_ = err::InvalidArgument;
    description_ = e.what();
  }
}

Trap::Answer Trap::Handled() {
  const Failure f(number_, description_);
  CurrentFailure().Set(f);
  const Special* special = FindSpecial(number_);
  // A special bypasses Report: Skip leaves an empty handler, so nothing runs, while On runs its
  // handler. Both answer Ignore.
  Answer answer = Answer::Ignore;
  if (!special)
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
      uint8_t pressed = r.MsgMio(Title(), ReportText(number, description),
                                 Variant("Cancelar; Ignorar"), 0, 1, 3000);
      return pressed == 0 ? Answer::Leave : Answer::Ignore;
    }
    case TrapKind::ThreeWay: {
      MsgBoxResult answer = CurrentDialogs().MessageBox(
          ReportText(number, description), MsgBoxButtons::AbortRetryIgnore, icon_, Title());
      if (answer == MsgBoxResult::Retry) return Answer::Retry;
      if (answer == MsgBoxResult::Ignore) return Answer::Ignore;
      return Answer::Leave;
    }
    case TrapKind::Notice: {
      std::string text = appendFailure_ ? ReportText(number, description) : Prefix();
      CurrentDialogs().MessageBox(text, MsgBoxButtons::OK, icon_, Title());
      return Answer::Leave;
    }
  }
  return Answer::Leave;
}

}  // namespace lum
