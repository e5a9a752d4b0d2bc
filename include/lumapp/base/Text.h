#pragma once
// Text helpers on UTF-8: decoding, case mapping (ICU, full Unicode), comparisons ignoring case,
// blank trimming, splitting on a code point.
//
// Every comparison the library makes ignoring letter case (recordset Filter and Find, the pick
// list, keyed collections, SQLite's NOCASE collation and LIKE) follows one rule: Unicode simple
// case folding, one code point to one ("Straße" and "STRASSE" differ, "ǅ" equals "ǆ", final and
// other sigma are equal, "İ" equals neither "i" nor "I"). A byte that does not begin a valid
// UTF-8 sequence stands for itself: it equals only the same byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lumapp/base/Export.h"

namespace lum {

// The code point that starts at s[i], moving i past it; -1 (moving i by one byte) when s[i] does
// not begin a well-formed sequence (truncated, overlong, a surrogate, beyond U+10FFFF).
inline int32_t DecodeUtf8(std::string_view s, size_t& i) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const unsigned char b = p[i];
  if (b < 0x80) return ++i, b;
  size_t len;
  int32_t cp;
  if (b >= 0xC2 && b <= 0xDF)
    len = 2, cp = b & 0x1F;
  else if (b >= 0xE0 && b <= 0xEF)
    len = 3, cp = b & 0x0F;
  else if (b >= 0xF0 && b <= 0xF4)
    len = 4, cp = b & 0x07;
  else
    return ++i, -1;
  if (s.size() - i < len) return ++i, -1;
  for (size_t k = 1; k < len; ++k) {
    const unsigned char c = p[i + k];
    if ((c & 0xC0) != 0x80) return ++i, -1;
    cp = (cp << 6) | (c & 0x3F);
  }
  if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
      (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
    return ++i, -1;
  i += len;
  return cp;
}
// Writes the UTF-8 bytes of a code point (at most 4) to `out`; returns how many.
LUM_API size_t EncodeUtf8(char32_t cp, char* out);
LUM_API std::string Utf8(char32_t cp);  // fails with 5 for what is not a code point
LUM_API bool IsAscii(std::string_view s);
LUM_API bool IsValidUtf8(std::string_view s);

// Upper and lower case: full Unicode mappings ("straße" upper-cases to "STRASSE").
LUM_API std::string Upper(std::string_view s);
LUM_API std::string Lower(std::string_view s);

// Simple case folding of one code point.
LUM_API char32_t FoldCodePoint(char32_t cp);
// The code point at s[i] folded, moving i past it; a byte that is not UTF-8 gives 0x110000 plus
// the byte, so that it equals only itself and sorts after every code point.
inline int32_t NextFolded(std::string_view s, size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) return ++i, (b >= 'A' && b <= 'Z') ? b + 32 : b;
  const int32_t cp = DecodeUtf8(s, i);
  return cp < 0 ? 0x110000 + b : static_cast<int32_t>(FoldCodePoint(static_cast<char32_t>(cp)));
}
// The key form of a text: every code point folded, bytes that are not UTF-8 kept as they are.
LUM_API std::string FoldCase(std::string_view s);
// The same into `buffer`, whose capacity is reused (a loop over many texts allocates nothing once
// it has grown); the result views the buffer.
LUM_API std::string_view FoldCaseInto(std::string_view s, std::string& buffer);
LUM_API bool EqualsNoCase(std::string_view a, std::string_view b);
LUM_API int CompareNoCase(std::string_view a, std::string_view b);  // <0, 0, >0 by folded code points

// Trimming removes blanks (U+0020) only.
inline std::string_view LTrim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}
inline std::string_view RTrim(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}
inline std::string_view Trim(std::string_view s) { return RTrim(LTrim(s)); }

// The number of code points of a UTF-8 text (bytes that do not continue a character), and its
// first `n` code points.
LUM_API size_t CodePoints(std::string_view s);
LUM_API std::string_view FirstCodePoints(std::string_view s, size_t n);

// Splits at every occurrence of the code point `sep` (never inside a multi-byte character).
LUM_API std::vector<std::string> Split(std::string_view s, char32_t sep);
// Splits at the text `sep`; `limit` > 0 keeps at most that many pieces, the last with the rest.
LUM_API std::vector<std::string> Split(std::string_view s, std::string_view sep, int limit = -1);

inline constexpr char32_t kNot = U'\u00AC';  // "¬", the separator of field lines

}  // namespace lum
