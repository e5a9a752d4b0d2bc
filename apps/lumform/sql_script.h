#pragma once
// Cuts an SQL script in the MySQL dialect into statements: a ";" outside quotes and comments
// ends a statement. Quotes are '...', "..." (a backslash escapes the next character, a doubled
// quote is a quote) and `...`; comments are "-- " and "#" to the end of the line and /* ... */,
// and are dropped. Statements are trimmed; empty ones are skipped. An unterminated quote or
// comment runs to the end of the script. Never fails.
#include <string>
#include <string_view>
#include <vector>

namespace lumform {

struct ScriptStatement {
  std::string text;
  int line = 0;  // 1-based line of the statement's first character
};

std::vector<ScriptStatement> SplitScript(std::string_view script);

}  // namespace lumform
