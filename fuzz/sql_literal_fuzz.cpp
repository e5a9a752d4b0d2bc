// The SQL literal writer: a text written as a literal and selected on SQLite comes back byte for
// byte (invalid UTF-8 is refused with 13, valid UTF-8 never is); a number that SqlNumber accepts
// is selected as that number.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "fuzz_support.h"
#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/contracts/Connection.h"
#include "lumapp/contracts/SqlLiterals.h"

using namespace lum;

namespace {

Variant Select(const std::string& literal) {
  static const ConnectionPtr cn = Connection::Open("sqlite::memory:");
  Recordset rs;
  try {
    rs.Open("SELECT " + literal + " AS v", cn);
  } catch (const Failure& f) {
    fuzz::Finding("SELECT of the literal " + literal + " fails: " + f.Description());
  }
  return rs.Value("v");
}

void TextRoundTrip(const std::string& text) {
  std::string literal;
  try {
    literal = SqlText(text);
  } catch (const Failure& f) {
    if (f.Number() != err::TypeMismatch) fuzz::Finding("SqlText fails with " + f.Description());
    if (IsValidUtf8(text)) fuzz::Finding("SqlText refuses valid UTF-8");
    return;
  }
  if (!IsValidUtf8(text)) fuzz::Finding("SqlText accepts invalid UTF-8");
  const Variant v = Select(literal);
  if (!v.IsText() || v.Text() != text)
    fuzz::Finding("the literal " + literal + " reads back as other bytes");
}

void NumberRoundTrip(const std::string& text) {
  std::string literal;
  try {
    literal = SqlNumber(std::string_view(text));
  } catch (const Failure&) {
    return;
  }
  double got = 0;
  try {
    got = ToDouble(Select(literal));
  } catch (const Failure& f) {
    fuzz::Finding("the number literal " + literal + " reads back as no number: " + f.Description());
  }
  if (std::isinf(got)) return;  // too large for a double: ParseNumber rightly fails with 6
  double expected = 0;
  try {
    expected = ParseNumber(text);
  } catch (const Failure& f) {
    fuzz::Finding("SqlNumber writes " + literal +
                  ", SQLite reads it, ParseNumber refuses it: " + f.Description());
  }
  // Two readers of decimal text: equal up to the last bits of the mantissa (and below the
  // smallest normal double, where the bits run out).
  if (std::fabs(got - expected) > 1e-14 * std::fabs(expected) + std::numeric_limits<double>::min())
    fuzz::Finding("the number literal " + literal + " reads back as another number");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  const std::string text(fuzz::Input(data, size));
  TextRoundTrip(text);
  NumberRoundTrip(text);
  return 0;
}
