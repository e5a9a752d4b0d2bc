#include "lumapp/base/Text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "base/Utf8.h"
#include "lumapp/base/Failure.h"

namespace lum {
namespace {

struct CaseMapCloser {
  void operator()(UCaseMap* m) const { ucasemap_close(m); }
};

// Root-locale case mapping (no Turkish dotless i surprises), one per thread.
UCaseMap* CaseMap() {
  // The map belongs to the thread and is closed when the thread ends, so callers must not free the
  // pointer. If opening it fails, the exception leaves `map` uninitialised and the next call tries
  // again.
  thread_local std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
    UErrorCode status = U_ZERO_ERROR;
    UCaseMap* m = ucasemap_open("", U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status)) Raise(err::InvalidArgument, "ICU case mapping is not available");
    return std::unique_ptr<UCaseMap, CaseMapCloser>(m);
  }();
  return map.get();
}

using MapFn = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t, UErrorCode*);

// Maps `s` with ICU (Upper and Lower); fails with 5 when `s` is not valid UTF-8.
std::string MapCase(std::string_view s, MapFn fn) {
  // A first guess with room for some growth, since upper case can take more bytes than the input.
  std::string out(s.size() + s.size() / 2 + 4, '\0');
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t m = fn(CaseMap(), out.data(), static_cast<int32_t>(out.size()), s.data(),
                         static_cast<int32_t>(s.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      // On overflow ICU returns the length it needs, so the second round fits; the extra byte
      // leaves room for a terminating zero.
      out.resize(static_cast<size_t>(m) + 1);
      continue;
    }
    if (U_FAILURE(status)) Raise(err::InvalidArgument, "text is not valid UTF-8");
    out.resize(static_cast<size_t>(m));
    return out;
  }
}

}  // namespace

namespace {
// How many bytes at the start of `s` are ASCII, read eight at a time.
size_t AsciiPrefix(std::string_view s) {
  const char* const p = s.data();
  const size_t n = s.size();
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    if (w & 0x8080808080808080ull) break;
  }
  while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
  return i;
}
}  // namespace

bool IsAscii(std::string_view s) { return AsciiBytes(s); }

std::string Upper(std::string_view s) {
  if (IsAscii(s)) {
    std::string out(s);
    for (char& c : out) c = AsciiUpper(c);
    return out;
  }
  return MapCase(s, ucasemap_utf8ToUpper);
}

std::string Lower(std::string_view s) {
  if (IsAscii(s)) {
    std::string out(s);
    for (char& c : out) c = AsciiLower(c);
    return out;
  }
  return MapCase(s, ucasemap_utf8ToLower);
}

// Simple folding cannot lengthen the text in code points, so "ß" does not match "ss".
char32_t FoldCodePoint(char32_t cp) {
  return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(cp), U_FOLD_CASE_DEFAULT));
}

// Returns a view into `buffer`, valid until the buffer is next changed. The buffer only grows, so
// it can be reused over many calls. `s` must not point into it, because the resize may move it and
// the output overwrites it.
std::string_view FoldCaseInto(std::string_view s, std::string& buffer) {
  // Folding keeps the number of code points; a folded one takes at most half as many bytes
  // again as it had (two bytes become three at most), so twice the input always suffices.
  if (buffer.size() < s.size() * 2 + 4) buffer.resize(s.size() * 2 + 4);
  char* out = buffer.data();
  size_t n = 0;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out[n++] = AsciiLower(s[i++]);
      continue;
    }
    const size_t at = i;
    const int32_t cp = DecodeUtf8(s, i);
    if (cp < 0) {
      // A byte that does not decode is kept unchanged instead of failing.
      out[n++] = s[at];
      continue;
    }
    n += EncodeUtf8(FoldCodePoint(static_cast<char32_t>(cp)), out + n);
  }
  return std::string_view(buffer.data(), n);
}

std::string FoldCase(std::string_view s) {
  std::string out;
  if (IsAscii(s)) {
    out.assign(s);
    for (char& c : out) c = AsciiLower(c);
    return out;
  }
  // The folded text already lies at the start of `out`, so shrinking to its length completes the
  // result.
  out.resize(FoldCaseInto(s, out).size());
  return out;
}

// Orders by folded code point, not by a language's dictionary order. When one text is the
// beginning of the other, the shorter comes first: "ab" precedes "ABC".
int CompareNoCase(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const int32_t ca = NextFolded(a, i);
    const int32_t cb = NextFolded(b, j);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (IsAscii(a) && IsAscii(b)) {
    // Different lengths settle it only for ASCII. Elsewhere folding may change the byte count: the
    // three-byte Kelvin sign folds to the single byte k.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
  }
  return CompareNoCase(a, b) == 0;
}

bool IsValidUtf8(std::string_view s) {
  const auto* const p = reinterpret_cast<const unsigned char*>(s.data());
  size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes a step while they hold only ASCII and two-byte sequences (a lead C2-DF, then a
  // continuation 80-BF), the whole of Latin text with "¬" and accents: the leads, shifted one
  // place on, must be exactly the continuations, and nothing else may have the high bit. A lead
  // in the last byte carries its continuation into the next block. The first block with anything
  // else goes to the decoding below, from the start of the sequence under way.
  {
    const __m128i cont = _mm_set1_epi8(static_cast<char>(0xC0));  // 80-BF are below it (signed)
    const __m128i leadLo = _mm_set1_epi8(static_cast<char>(0xC1));
    const __m128i leadHi = _mm_set1_epi8(static_cast<char>(0xE0));
    uint32_t carry = 0;
    for (; i + 16 <= s.size(); i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const auto high = static_cast<uint32_t>(_mm_movemask_epi8(v));
      if (high == 0 && carry == 0) continue;
      const auto c = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmplt_epi8(v, cont)));
      const auto l = static_cast<uint32_t>(
          _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(v, leadLo), _mm_cmplt_epi8(v, leadHi))));
      if ((c | l) != high || (((l << 1) & 0xFFFF) | carry) != c) break;
      carry = l >> 15;
    }
    i -= carry;  // back to the lead whose continuation is in the block not yet read
  }
#endif
  // Runs of ASCII are skipped a word at a time. A lead byte C2-DF with a continuation byte is
  // always a valid two-byte sequence (C0 and C1 would be overlong); any other is decoded.
  for (i += AsciiPrefix(s.substr(i)); i < s.size(); i += AsciiPrefix(s.substr(i))) {
    if (p[i] >= 0xC2 && p[i] <= 0xDF && i + 1 < s.size() && (p[i + 1] & 0xC0) == 0x80) {
      i += 2;
      continue;
    }
    if (DecodeUtf8(s, i) < 0) return false;
  }
  return true;
}

size_t CodePoints(std::string_view s) {
  size_t n = 0;
  // Counts every byte that is not a continuation byte (10xxxxxx), so the two bytes of "é" count
  // once. The text is not checked for validity.
  for (unsigned char ch : s) n += (ch & 0xC0) != 0x80;
  return n;
}

// Cuts just before the start of code point n + 1, so no character is split. For "aéb" and n = 2
// the third start is at byte 3, giving "aé". Shorter text comes back whole, as a view of the same
// bytes.
std::string_view FirstCodePoints(std::string_view s, size_t n) {
  size_t seen = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    if (seen++ == n) return s.substr(0, i);
  }
  return s;
}

// `out` must have room for four bytes. The code point is not checked here; Utf8 does that. U+20AC
// takes three bytes: E2 82 AC.
size_t EncodeUtf8(char32_t cp, char* out) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

std::string Utf8(char32_t cp) {
  // Surrogates D800 to DFFF are halves of UTF-16 pairs and have no valid UTF-8 form.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    Raise(err::InvalidArgument, "not a Unicode code point");
  char buf[4];
  return std::string(buf, EncodeUtf8(cp, buf));
}

// A positive limit is the greatest number of parts, the last keeping the rest unsplit: "a,b,c"
// with limit 2 gives "a" and "b,c". Zero or less means no limit. Empty parts are kept, so empty
// text yields one empty part.
std::vector<std::string> Split(std::string_view s, std::string_view sep, int limit) {
  std::vector<std::string> out;
  // An empty separator would be found at `start` again and again, and the loop would not end.
  if (sep.empty()) {
    out.emplace_back(s);
    return out;
  }
  size_t start = 0;
  for (;;) {
    if (limit > 0 && static_cast<int>(out.size()) == limit - 1) break;
    const size_t at = s.find(sep, start);
    if (at == std::string_view::npos) break;
    out.emplace_back(s.substr(start, at - start));
    start = at + sep.size();
  }
  out.emplace_back(s.substr(start));
  return out;
}

// UTF-8 is self-synchronising: the encoded separator never matches inside another character.
std::vector<std::string> Split(std::string_view s, char32_t sep) { return Split(s, Utf8(sep)); }

}  // namespace lum
