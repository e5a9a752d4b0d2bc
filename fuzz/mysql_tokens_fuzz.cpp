// libFuzzer target: the MySQL-dialect tokenizer and the SQLite translation on any bytes. Either
// fails with the library's failure, or gives tokens that lie inside the text in order without
// overlapping (only blanks between them) and a translation without a NUL byte (SQLite would stop
// reading there).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "contracts/mysql_tokens.h"
#include "contracts/sqlite/MysqlDialect.h"
#include "lumapp/base/Failure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view sql(reinterpret_cast<const char*>(data), size);
  try {
    const char* at = sql.data();
    for (const lum::db::Token& t : lum::db::TokenizeMysql(sql)) {
      if (t.at < at || t.size == 0 || t.at + t.size > sql.data() + sql.size()) std::abort();
      for (; at < t.at; ++at)
        if (*at != ' ' && *at != '\t' && *at != '\n' && *at != '\r' && *at != '\f' && *at != '\v')
          std::abort();
      at = t.at + t.size;
    }
  } catch (const lum::Failure& f) {
    if (f.Number() != lum::err::ProviderError) std::abort();
  }
  try {
    const lum::sqlite::Translation t = lum::sqlite::TranslateMysql(sql);
    if (t.Sql.find('\0') != std::string::npos) std::abort();
  } catch (const lum::Failure& f) {
    if (f.Number() != lum::err::ProviderError) std::abort();
  }
  return 0;
}
