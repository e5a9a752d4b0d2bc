// libFuzzer target: LowerOutsideQuotes on any bytes. A quoted piece is copied as it stands, so the
// result holds the same quote characters at the same places whenever the text outside quotes is
// ASCII (where lower-casing keeps every byte's position), and lower-casing again changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/contracts/SqlLiterals.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view sql(reinterpret_cast<const char*>(data), size);
  std::string once;
  try {
    once = lum::LowerOutsideQuotes(sql);
  } catch (const lum::Failure&) {
    return 0;  // text that is not UTF-8 outside quotes cannot be lower-cased
  }
  if (lum::LowerOutsideQuotes(once) != once) std::abort();
  if (lum::IsAscii(sql)) {
    if (once.size() != sql.size()) std::abort();
    for (size_t i = 0; i < sql.size(); ++i) {
      const auto special = [](char c) { return c == '\'' || c == '"' || c == '`' || c == '\\'; };
      if ((special(sql[i]) || special(once[i])) && once[i] != sql[i]) std::abort();
    }
  }
  return 0;
}
