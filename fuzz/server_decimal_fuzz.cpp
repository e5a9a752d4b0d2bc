// The reader of a server's decimal text on any bytes: it takes exactly the texts of the form
// [-]digits[.digits], and each one it takes reads as the same double, bit for bit, as the store's
// own reading of that text (one beyond a double's range may be refused), so that a decimal handed
// over as a number is the value the store would have kept from its text.
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "contracts/column_types.h"
#include "fuzz_support.h"
#include "lumapp/base/Convert.h"

using namespace lum;

namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

// The texts the reader must take, worked out separately.
bool ServerForm(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  const size_t whole = i;
  while (i < s.size() && Digit(s[i])) ++i;
  if (i == whole) return false;
  if (i == s.size()) return true;
  if (s[i] != '.') return false;
  const size_t fraction = ++i;
  while (i < s.size() && Digit(s[i])) ++i;
  return i > fraction && i == s.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in = fuzz::Input(data, size);
  double got = 12345.0;
  const bool taken = db::ReadServerDecimal(in, got);
  if (taken && !ServerForm(in)) fuzz::Finding("took a text of another form");
  if (!taken) {
    // A decimal beyond a double's range is left to the text reading.
    double d = 0;
    if (ServerForm(in) &&
        std::from_chars(in.data(), in.data() + in.size(), d).ec != std::errc::result_out_of_range)
      fuzz::Finding("refused a decimal");
    if (got != 12345.0) fuzz::Finding("changed the value of a refused text");
    return 0;
  }
  double plain = 0;
  if (!ReadPlainNumber(in, plain)) fuzz::Finding("a decimal the store does not read");
  if (std::memcmp(&got, &plain, sizeof got) != 0) fuzz::Finding("a value other than the store's");
  return 0;
}
