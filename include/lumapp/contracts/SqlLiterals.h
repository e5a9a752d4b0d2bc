#pragma once
// The one writer of SQL literals for the whole library (MySQL dialect).
#include <string>
#include <string_view>

#include "lumapp/base/Date.h"
#include "lumapp/base/Variant.h"

namespace lum {

// 'text' with single quotes doubled and backslash and NUL escaped (\\ and \0), so that no value
// can end its literal early. Invalid UTF-8 is refused (type mismatch 13, with a clear description).
std::string SqlText(std::string_view text);
// A number written bare; text that does not read as a number fails with type mismatch (13).
std::string SqlNumber(std::string_view number);
std::string SqlNumber(const Variant& number);

// The same literals appended to `out` (statement builders write into one buffer).
void AppendSqlText(std::string& out, std::string_view text);
void AppendSqlNumber(std::string& out, std::string_view number);

// Dates and times as MySQL reads them on every server mode: 'YYYY-MM-DD', 'hh:mm:ss' (the time of
// day) and 'YYYY-MM-DD hh:mm:ss'.
void AppendSqlDate(std::string& out, Date d);
void AppendSqlTime(std::string& out, Date d);
void AppendSqlDateTime(std::string& out, Date d);
std::string SqlDate(Date d);
std::string SqlTime(Date d);
std::string SqlDateTime(Date d);
// A Boolean as 1 or 0, which every backend stores in a BOOLEAN/TINYINT(1) column.
inline const char* SqlBoolean(bool b) { return b ? "1" : "0"; }

}  // namespace lum
