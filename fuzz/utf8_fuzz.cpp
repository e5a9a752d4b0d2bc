// The UTF-8 check: IsValidUtf8 answers what a decoder written here by the encoding's rules
// answers (shortest form only, no surrogates, nothing past U+10FFFF), for the whole input and for
// every suffix that starts in the first block, so that each place a sequence can cross the
// check's sixteen-byte steps is met.
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "lumapp/base/Text.h"

namespace {

bool Valid(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  for (size_t i = 0; i < n;) {
    const unsigned c = p[i];
    size_t len = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC0 && c < 0xE0) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c < 0xF0) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c < 0xF8) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  for (size_t from = 0; from <= in.size() && from < 17; ++from) {
    const std::string_view s = in.substr(from);
    if (lum::IsValidUtf8(s) != Valid(s))
      lum::fuzz::Finding(Valid(s) ? "valid UTF-8 refused" : "invalid UTF-8 accepted");
  }
  return 0;
}
