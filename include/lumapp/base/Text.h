#pragma once
// Text helpers on UTF-8: case mapping and comparisons ignoring case (ICU, full Unicode), blank
// trimming, splitting on a code point.
#include <string>
#include <string_view>
#include <vector>

#include "lumapp/base/Export.h"

namespace lum {

LUM_API std::string Upper(std::string_view s);
LUM_API std::string Lower(std::string_view s);
LUM_API std::string FoldCase(std::string_view s);  // full case folding: the key form of a text
// Folds `s` into `buffer`, whose capacity is reused (a loop over many texts allocates nothing once
// it has grown), and points `folded` at the result. False when `s` is not valid UTF-8.
LUM_API bool FoldCaseInto(std::string_view s, std::string& buffer, std::string_view& folded);
LUM_API bool EqualsNoCase(std::string_view a, std::string_view b);
LUM_API int CompareNoCase(std::string_view a, std::string_view b);  // <0, 0, >0
LUM_API bool IsAscii(std::string_view s);
LUM_API bool IsValidUtf8(std::string_view s);

// Trimming removes blanks (U+0020) only.
LUM_API std::string_view Trim(std::string_view s);
LUM_API std::string_view LTrim(std::string_view s);
LUM_API std::string_view RTrim(std::string_view s);

// Splits at every occurrence of the code point `sep` (never inside a multi-byte character).
LUM_API std::vector<std::string> Split(std::string_view s, char32_t sep);
// Splits at the text `sep`; `limit` > 0 keeps at most that many pieces, the last with the rest.
LUM_API std::vector<std::string> Split(std::string_view s, std::string_view sep, int limit = -1);

inline constexpr char32_t kNot = U'\u00AC';  // "¬", the separator of field lines
LUM_API std::string Utf8(char32_t cp);

}  // namespace lum
