#pragma once
// The MySQL functions and comparisons the library's SQL relies on, registered on a SQLite
// connection: IF (as iif), ISNULL (as lum_isnull), CONCAT, NOW, SYSDATE, CURDATE, CURTIME, a NOCASE
// collation that ignores letter case for all of Unicode and trailing blanks (as MySQL's default
// collation does), and a LIKE that ignores letter case with "\" as its default escape. Letter case
// is ignored by the library's one rule (simple case folding, lumapp/base/Text.h), so that SQLite
// compares as the recordset does.
#include <sqlite3.h>

#include <string_view>

namespace lum::sqlite {

void RegisterMysqlFunctions(sqlite3* db);

// The comparisons underneath, for tests and benchmarks.
int CompareNoCasePadded(std::string_view a, std::string_view b);
bool LikeNoCase(std::string_view text, std::string_view pattern, char32_t escape = U'\\');

}  // namespace lum::sqlite
