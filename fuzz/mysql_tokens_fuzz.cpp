// libFuzzer target: the MySQL-dialect tokenizer and the SQLite translation on any bytes. Either
// fails with the library's failure, or gives tokens that lie inside the text in order without
// overlapping (only blanks between them) and a translation without a NUL byte (SQLite would stop
// reading there). What a statement is to a transaction (read from its first words without the
// tokenizer) agrees with what its first tokens say.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "contracts/sql/mysql_tokens.h"
#include "contracts/sqlite/MysqlDialect.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"

namespace {

using lum::db::StatementKind;

// The same reading, from the tokens: a keyword is a name token of letters only.
StatementKind KindFromTokens(const std::vector<lum::db::Token>& tokens) {
  std::vector<std::string_view> words;
  for (const lum::db::Token& t : tokens) {
    if (t.kind == lum::db::Tk::Comment) continue;
    bool letters = t.kind == lum::db::Tk::Ident;
    for (char c : t.text()) letters = letters && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
    words.push_back(letters ? t.text() : std::string_view());
    if (words.size() == 3) break;
  }
  auto is = [&](size_t i, std::string_view w) {
    return i < words.size() && lum::EqualsNoCase(words[i], w) && words[i].size() == w.size();
  };
  for (const char* read : {"SELECT", "SHOW", "DESCRIBE", "DESC", "EXPLAIN", "SET", "USE"})
    if (is(0, read)) return StatementKind::Read;
  if (is(0, "COMMIT") || is(0, "END")) return StatementKind::Commit;
  if (is(0, "START")) return is(1, "TRANSACTION") ? StatementKind::Begin : StatementKind::Write;
  if (is(0, "BEGIN")) return is(1, "NOT") ? StatementKind::Write : StatementKind::Begin;
  if (is(0, "ROLLBACK")) {
    const size_t next = is(1, "WORK") ? 2 : 1;
    return is(next, "TO") ? StatementKind::Write : StatementKind::Rollback;
  }
  return StatementKind::Write;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view sql(reinterpret_cast<const char*>(data), size);
  try {
    const char* at = sql.data();
    const std::vector<lum::db::Token> tokens = lum::db::TokenizeMysql(sql);
    for (const lum::db::Token& t : tokens) {
      if (t.at < at || t.size == 0 || t.at + t.size > sql.data() + sql.size()) std::abort();
      for (; at < t.at; ++at)
        if (*at != ' ' && *at != '\t' && *at != '\n' && *at != '\r' && *at != '\f' && *at != '\v')
          std::abort();
      at = t.at + t.size;
    }
    if (lum::db::KindOfStatement(sql) != KindFromTokens(tokens)) {
      std::fprintf(stderr,
                   "FINDING: the statement's first words are read otherwise than its "
                   "tokens\n");
      std::abort();
    }
  } catch (const lum::Failure& f) {
    if (f.Number() != lum::err::ProviderError) std::abort();
  }
  try {
    const lum::sqlite::Translation t = lum::sqlite::TranslateMysql(sql);
    if (t.Sql.find('\0') != std::string::npos) std::abort();
  } catch (const lum::Failure& f) {
    if (f.Number() != lum::err::ProviderError) {
      std::fprintf(stderr, "FINDING: the translation failed with %d: %s\n", f.Number(),
                   f.Description().c_str());
      std::abort();
    }
  }
  return 0;
}
