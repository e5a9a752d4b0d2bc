// libFuzzer target: lumform's reader of allowed lists on any bytes. It never fails, and every code
// it returns is non-empty and no longer than the list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "allowed_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view list(reinterpret_cast<const char*>(data), size);
  for (const auto& code : lumform::AllowedCodes(list)) {
    if (code.empty() || code.size() > list.size()) std::abort();
  }
  return 0;
}
