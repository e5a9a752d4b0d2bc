#pragma once
// The library's one place for ASCII and UTF-8 byte work that is not public API: the ASCII
// letter-case helpers, the fastest all-ASCII check, and what Unicode case folding does beyond
// ASCII (the characters that fold to ASCII ones, and every character that folds to a given one).
// The UTF-8 decoder and encoder are public (lumapp/base/Text.h: DecodeUtf8, EncodeUtf8).
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace lum {

// ASCII letter case: only 'A'-'Z' and 'a'-'z' change, every other byte stays as it is.
constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
constexpr char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
constexpr unsigned char AsciiLower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

// Whether every byte of `s` is 7-bit: 32 bytes a step, then whole words (the last one may overlap
// the one before it), so that even short texts take a few loads and no byte loop.
inline bool AsciiBytes(std::string_view s) {
  const char* p = s.data();
  size_t n = s.size();
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  for (; n >= 32; p += 32, n -= 32) {
    uint64_t w[4];
    std::memcpy(w, p, 32);
    if ((w[0] | w[1] | w[2] | w[3]) & kHigh) return false;
  }
  const auto word = [](const char* q) {
    uint64_t w;
    std::memcpy(&w, q, 8);
    return w;
  };
  const auto half = [](const char* q) {
    uint32_t w;
    std::memcpy(&w, q, 4);
    return uint64_t{w};
  };
  uint64_t any = 0;
  if (n >= 8) {
    for (; n > 8; p += 8, n -= 8) any |= word(p);
    any |= word(p + n - 8);
  } else if (n >= 4) {
    any = half(p) | half(p + n - 4);
  } else if (n) {
    any = static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[n / 2]) |
          static_cast<unsigned char>(p[n - 1]);
  }
  return !(any & kHigh);
}

// Every code point whose simple case folding is `folded` (itself included), ascending.
std::vector<char32_t> CodePointsFoldingTo(char32_t folded);
// Whether a character beyond ASCII folds to this ASCII one (k and s: the Kelvin sign, the long s).
bool FoldedToFromBeyondAscii(char32_t ascii);
// Whether `t` holds a character whose case folding is an ASCII character (the long s, the Kelvin
// sign). Text without one can match an ASCII value, ignoring case, only in its own ASCII bytes.
bool HasCharFoldingToAscii(std::string_view t);

}  // namespace lum
