// The conversions from text: Val never fails; the strict readers fail only with type mismatch
// (13) or overflow (6); IsNumber says what ParseNumber reads; the text forms of a number and of
// a date read back as the same text form.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"

using namespace lum;

namespace {

template <class F>
bool Converts(F&& convert, const char* what) {
  try {
    convert();
    return true;
  } catch (const Failure& f) {
    if (f.Number() != err::TypeMismatch && f.Number() != err::Overflow)
      fuzz::Finding(std::string(what) + " fails with " + std::to_string(f.Number()));
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  const std::string text(fuzz::Input(data, size));
  const Variant v(text);
  (void)Val(std::string_view(text));
  (void)Val(v);

  double number = 0;
  const bool parsed = Converts([&] { number = ParseNumber(text); }, "ParseNumber");
  if (parsed != IsNumber(text)) fuzz::Finding("IsNumber disagrees with ParseNumber");
  if (parsed && std::isfinite(number)) {
    const std::string shown = NumberText(number);
    double again = 0;
    if (!Converts([&] { again = ParseNumber(shown); }, "ParseNumber") || NumberText(again) != shown)
      fuzz::Finding("the text form " + shown + " does not read back");
  }
  Converts([&] { (void)ParseBoolean(text); }, "ParseBoolean");
  Date date;
  if (Converts([&] { date = ParseDate(text); }, "ParseDate")) {
    const std::string shown = DateText(date);
    Date again;
    if (!Converts([&] { again = ParseDate(shown); }, "ParseDate") || DateText(again) != shown)
      fuzz::Finding("the date text " + shown + " does not read back");
  }
  Converts([&] { (void)ToDouble(v); }, "ToDouble");
  Converts([&] { (void)ToSingle(v); }, "ToSingle");
  Converts([&] { (void)ToByte(v); }, "ToByte");
  Converts([&] { (void)ToInt16(v); }, "ToInt16");
  Converts([&] { (void)ToInt32(v); }, "ToInt32");
  Converts([&] { (void)ToBoolean(v); }, "ToBoolean");
  Converts([&] { (void)ToDate(v); }, "ToDate");
  return 0;
}
