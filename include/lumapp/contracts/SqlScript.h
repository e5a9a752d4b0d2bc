#pragma once
// Running a script of several statements (samples/catalogue.sql, a host's own set-up text) on a
// connection, which itself runs one statement at a time.
//
// The script is cut at every ";" that stands outside a text literal ('...' or "...", with
// doubled quotes and backslash escapes), a quoted name (`...`) and a comment (# or "-- " to the
// end of the line, /* ... */), as the MySQL client cuts it. Pieces holding only blanks and
// comments are dropped, and so are comments before a statement; a last statement without ";"
// is kept.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lumapp/base/Export.h"
#include "lumapp/contracts/Connection.h"

namespace lum {

struct SqlStatement {
  std::string Text;     // as written, without its ";"
  int32_t Line = 0;     // 1-based line of the script where its first significant character is
};

// Fails with err::ProviderError for a literal, quoted name or comment left open at the end.
LUM_API std::vector<SqlStatement> SplitSqlScript(std::string_view script);

// Runs the statements in order and returns how many ran. The first failing statement stops the
// script; its failure keeps its number and gets "Statement at line N: " before its description.
LUM_API int32_t RunScript(Connection& cn, std::string_view script);

}  // namespace lum
