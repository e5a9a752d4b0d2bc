/*
 * Searches UTF-8 text for a clause's value without folding the text first. FindFolded looks for a
 * folded literal, ignoring ASCII letter case. MakeAnchor reduces a clause's literals to one run of
 * byte tests, which FindAnchor then looks for; its hits are candidates that the caller has to
 * confirm. With SSE2 both searches use up to two byte positions to rule out 16 starts at a time
 * and check the survivors in full, and a plain loop handles the starts that the blocks cannot
 * reach.
 */
#include "contracts/CriteriaScan.h"

#include <string>
#include <vector>

#include "lumapp/base/Text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lum {

// Aligned so that the block loop lies the same way in every build: its speed depends on it.
__attribute__((aligned(64))) size_t FindFolded(std::string_view hay, std::string_view needle,
                                               size_t readable) {
  const size_t n = hay.size(), m = needle.size();
  if (m == 0) return 0;
  // Must come before n - m, which would wrap for a text shorter than the needle.
  if (n < m) return std::string_view::npos;
  const auto* h = reinterpret_cast<const unsigned char*>(hay.data());
  const auto* p = reinterpret_cast<const unsigned char*>(needle.data());
  const size_t lastStart = n - m;  // candidates are 0..lastStart
  // For a letter compare (byte | 0x20) with the lower-case letter; anything else exactly.
  const unsigned char c0 = p[0], c1 = m > 1 ? p[1] : 0;
  // The needle has to be folded already. ORing 0x20 turns both K (0x4B) and k (0x6B) into 0x6B;
  // for other bytes it would mix up pairs such as "[" and "{", so they get 0.
  const unsigned char or0 = (c0 >= 'a' && c0 <= 'z') ? 0x20 : 0;
  const unsigned char or1 = (c1 >= 'a' && c1 <= 'z') ? 0x20 : 0;
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i v0 = _mm_set1_epi8(static_cast<char>(c0)),
                o0 = _mm_set1_epi8(static_cast<char>(or0));
  const __m128i v1 = _mm_set1_epi8(static_cast<char>(c1)),
                o1 = _mm_set1_epi8(static_cast<char>(or1));
  // Each block tests 16 starts and reads 17 bytes.
  while (i <= lastStart && i + 17 <= readable) {
    // `readable` counts the bytes that may be loaded from the start of hay and can exceed its
    // size, so a block may read past hay but not past `readable`.
    const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
    __m128i eq = _mm_cmpeq_epi8(_mm_or_si128(b0, o0), v0);
    if (m > 1) {
      const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + 1));
      eq = _mm_and_si128(eq, _mm_cmpeq_epi8(_mm_or_si128(b1, o1), v1));
    }
    auto mask = static_cast<uint32_t>(_mm_movemask_epi8(eq));
    // Drops starts after lastStart, where a match would run beyond hay. With 3 starts left after
    // i, the mask keeps the low 4 bits.
    if (lastStart - i < 15) mask &= (1u << (lastStart - i + 1)) - 1;
    while (mask) {
      // The lowest set bit is the earliest start, so the first full match is the leftmost one.
      const size_t at = i + static_cast<size_t>(__builtin_ctz(mask));
      if (EqualLow(hay.data() + at, needle.data(), m)) return at;
      mask &= mask - 1;
    }
    i += 16;
  }
#else
  (void)readable;
#endif
  // Takes over where fewer than 17 readable bytes remain, and does the whole search without SSE2.
  for (; i <= lastStart; ++i) {
    if ((h[i] | or0) != c0) continue;
    if (m > 1 && (h[i + 1] | or1) != c1) continue;
    if (EqualLow(hay.data() + i, needle.data(), m)) return i;
  }
  return std::string_view::npos;
}

}  // namespace lum

namespace lum {
namespace {

using Anchor = Criteria::Anchor;
using ByteTest = Criteria::ByteTest;

// The tests passing exactly the bytes of `set`: a byte and the same byte with 0x20 set share one.
bool TestOf(std::vector<uint8_t> set, ByteTest& t) {
  // The binary search below needs sorted bytes, and duplicates would use up tests.
  std::sort(set.begin(), set.end());
  set.erase(std::unique(set.begin(), set.end()), set.end());
  std::vector<bool> taken(set.size(), false);
  t = ByteTest{};
  for (size_t i = 0; i < set.size(); ++i) {
    if (taken[i]) continue;
    const uint8_t b = set[i];
    // The second bytes of Ä and ä in UTF-8 are 0x84 and 0xA4, which differ only in 0x20, so one
    // test with value 0xA4 accepts both and nothing else.
    const auto with = static_cast<uint8_t>(b | 0x20);
    const auto pair = std::lower_bound(set.begin(), set.end(), with);
    const bool paired = with != b && pair != set.end() && *pair == with;
    // A ByteTest has room for four alternatives; a set needing more is refused, and the caller
    // ends its run there.
    if (t.n == 4) return false;
    t.orBits[t.n] = paired ? 0x20 : 0;
    t.value[t.n] = paired ? with : b;
    ++t.n;
    if (paired) taken[static_cast<size_t>(pair - set.begin())] = true;
  }
  return t.n > 0;
}

// How rare a byte test's bytes are in ordinary text (lower is rarer): continuation bytes, then
// letters and digits, then lead bytes, then blanks and punctuation.
int Commonness(const ByteTest& t) {
  int worst = 0;
  for (uint8_t k = 0; k < t.n; ++k) {
    const uint8_t v = t.value[k];
    const bool letter = (v >= 'a' && v <= 'z') || (v >= '0' && v <= '9');
    const int c = (v >= 0x80 && v < 0xC0) ? 0 : letter ? 1 : v >= 0xC0 ? 2 : 3;
    worst = std::max(worst, c);
  }
  // At most four alternatives fit, so the factor 8 lets the class of byte decide and their number
  // only break ties: two continuation bytes score 2, one letter 9.
  return worst * 8 + t.n;
}

constexpr size_t kMaxAnchor = 16;

}  // namespace

// Builds the longest run of byte tests that a matching text has to contain. Each part of a literal
// must occur in such a text, so a run may be cut or a character left out without losing a match.
Anchor MakeAnchor(const std::vector<std::string_view>& literals, bool foldSafe) {
  Anchor best;
  for (std::string_view lit : literals) {
    // Decoding needs valid UTF-8. If no literal yields a run, the anchor stays empty and ScanOf
    // does not use it.
    if (!IsValidUtf8(lit)) continue;
    Anchor run;
    auto close = [&] {
      if (run.bytes.size() > best.bytes.size()) best = run;
      run = Anchor{};
    };
    for (size_t i = 0; i < lit.size();) {
      // DecodeUtf8 moves i past the character, which is why the loop has no increment of its own.
      const auto cp = static_cast<char32_t>(DecodeUtf8(lit, i));
      // ASCII: the letter in either case (k and s also as the Kelvin sign and the long s, which
      // a FoldSafe column holds nowhere), anything else itself.
      const bool alsoBeyond = cp < 0x80 && FoldedToFromBeyondAscii(cp);
      if (cp < 0x80 && (foldSafe || !alsoBeyond)) {
        if (run.bytes.size() == kMaxAnchor) close();
        ByteTest t;
        t.n = 1;
        const bool letter = cp >= 'a' && cp <= 'z';
        t.orBits[0] = letter ? 0x20 : 0;
        t.value[0] = static_cast<uint8_t>(cp);
        run.bytes.push_back(t);
        // Marks a run that leaves out the non-ASCII forms of k or s; ScanOf refuses it for a
        // column that is not FoldSafe.
        run.foldSafeOnly = run.foldSafeOnly || alsoBeyond;
        continue;
      }
      // Else every character folding to this one, of one length, byte by byte.
      std::vector<std::string> variants;
      for (char32_t v : CodePointsFoldingTo(cp)) variants.push_back(Utf8(v));
      const size_t len = variants.front().size();
      bool fits = run.bytes.size() + len <= kMaxAnchor;
      std::vector<ByteTest> tests(len);
      // Variants of different lengths would shift the bytes after them, so they end the run: on a
      // column that is not FoldSafe, k also has the three-byte Kelvin sign.
      for (size_t j = 0; fits && j < len; ++j) {
        std::vector<uint8_t> set;
        for (const auto& v : variants) {
          if (v.size() != len) {
            fits = false;
            break;
          }
          set.push_back(static_cast<uint8_t>(v[j]));
        }
        fits = fits && TestOf(std::move(set), tests[j]);
      }
      if (!fits) {
        close();
        continue;
      }
      run.bytes.insert(run.bytes.end(), tests.begin(), tests.end());
    }
    close();
  }
  // The two rarest bytes are the ones tested a block at a time.
  const size_t m = best.bytes.size();
  for (size_t j = 1; j < m; ++j)
    if (Commonness(best.bytes[j]) < Commonness(best.bytes[best.first]))
      best.first = static_cast<uint8_t>(j);
  // second == first means that no second byte is chosen yet. It stays so for an anchor of one
  // byte, and FindAnchor then skips the second test.
  best.second = best.first;
  for (size_t j = 0; j < m; ++j)
    if (j != best.first && (best.second == best.first ||
                            Commonness(best.bytes[j]) < Commonness(best.bytes[best.second])))
      best.second = static_cast<uint8_t>(j);
  return best;
}

size_t FindAnchor(std::string_view hay, const Anchor& a, size_t readable) {
  const size_t n = hay.size(), m = a.bytes.size();
  if (m == 0) return 0;
  if (n < m) return std::string_view::npos;
  const auto* h = reinterpret_cast<const uint8_t*>(hay.data());
  const size_t lastStart = n - m;
  // Bytes are tested independently, so a mixture of bytes from different variants can pass too.
  auto full = [&](size_t at) {
    for (size_t j = 0; j < m; ++j)
      if (!a.bytes[j].Passes(h[at + j])) return false;
    return true;
  };
  size_t i = 0;
#if defined(__SSE2__)
  const ByteTest& t1 = a.bytes[a.first];
  const ByteTest& t2 = a.bytes[a.second];
  __m128i or1[4], v1[4], or2[4], v2[4];
  for (uint8_t k = 0; k < t1.n; ++k)
    or1[k] = _mm_set1_epi8(static_cast<char>(t1.orBits[k])),
    v1[k] = _mm_set1_epi8(static_cast<char>(t1.value[k]));
  for (uint8_t k = 0; k < t2.n; ++k)
    or2[k] = _mm_set1_epi8(static_cast<char>(t2.orBits[k])),
    v2[k] = _mm_set1_epi8(static_cast<char>(t2.value[k]));
  auto test = [](__m128i b, const __m128i* ors, const __m128i* vals, uint8_t count) {
    __m128i eq = _mm_cmpeq_epi8(_mm_or_si128(b, ors[0]), vals[0]);
    for (uint8_t k = 1; k < count; ++k)
      eq = _mm_or_si128(eq, _mm_cmpeq_epi8(_mm_or_si128(b, ors[k]), vals[k]));
    return eq;
  };
  // The block at the larger offset ends 16 bytes after it: offsets 2 and 5 need 21 readable bytes
  // from i.
  const size_t reach = std::max(a.first, a.second) + 16u;
  while (i <= lastStart && i + reach <= readable) {
    __m128i eq =
        test(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + a.first)), or1, v1, t1.n);
    if (a.second != a.first)
      eq = _mm_and_si128(eq, test(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + a.second)),
                                  or2, v2, t2.n));
    // The loads are shifted by first and second, so bit k stands for the start i + k and not for
    // the tested byte.
    auto mask = static_cast<uint32_t>(_mm_movemask_epi8(eq));
    if (lastStart - i < 15) mask &= (1u << (lastStart - i + 1)) - 1;
    while (mask) {
      const size_t at = i + static_cast<size_t>(__builtin_ctz(mask));
      if (full(at)) return at;
      mask &= mask - 1;
    }
    i += 16;
  }
#else
  (void)readable;
#endif
  for (; i <= lastStart; ++i)
    if (full(i)) return i;
  return std::string_view::npos;
}

}  // namespace lum
