#pragma once
// Text helpers on UTF-8: case mapping and comparisons ignoring case (ICU, full Unicode), blank
// trimming, splitting on a code point.
#include <string>
#include <string_view>
#include <vector>

namespace lum {

std::string Upper(std::string_view s);
std::string Lower(std::string_view s);
std::string FoldCase(std::string_view s);  // full case folding: the key form of a text
// Folds `s` into `buffer`, whose capacity is reused (a loop over many texts allocates nothing once
// it has grown), and points `folded` at the result. False when `s` is not valid UTF-8.
bool FoldCaseInto(std::string_view s, std::string& buffer, std::string_view& folded);
bool EqualsNoCase(std::string_view a, std::string_view b);
int CompareNoCase(std::string_view a, std::string_view b);  // <0, 0, >0
bool IsAscii(std::string_view s);
bool IsValidUtf8(std::string_view s);

// Trimming removes blanks (U+0020) only.
std::string_view Trim(std::string_view s);
std::string_view LTrim(std::string_view s);
std::string_view RTrim(std::string_view s);

// Splits at every occurrence of the code point `sep` (never inside a multi-byte character).
std::vector<std::string> Split(std::string_view s, char32_t sep);
// Splits at the text `sep`; `limit` > 0 keeps at most that many pieces, the last with the rest.
std::vector<std::string> Split(std::string_view s, std::string_view sep, int limit = -1);

inline constexpr char32_t kNot = U'\u00AC';  // "¬", the separator of field lines
std::string Utf8(char32_t cp);

}  // namespace lum
