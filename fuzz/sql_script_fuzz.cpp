// libFuzzer target: SplitSqlScript on any bytes. It must either fail with the library's failure
// or return statements that lie inside the script, in order, none of them blank.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lumapp/base/Failure.h"
#include "lumapp/contracts/SqlScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  try {
    int32_t line = 0;
    for (const auto& st : lum::SplitSqlScript(script)) {
      if (st.Text.empty() || st.Line < line || script.find(st.Text) == std::string_view::npos)
        std::abort();
      line = st.Line;
    }
  } catch (const lum::Failure& f) {
    if (f.Number() != lum::err::ProviderError) std::abort();
  }
  return 0;
}
