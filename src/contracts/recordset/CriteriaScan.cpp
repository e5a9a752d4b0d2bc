#include "contracts/recordset/CriteriaScan.h"

#include <atomic>
#include <string>
#include <vector>

#include "lumapp/base/Text.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LUM_SCAN_X86 1
// The 32-byte blocks are compiled for AVX2 on their own and run only where the processor has it.
#define LUM_AVX2 __attribute__((target("avx2")))
#endif

namespace lum {
namespace {

int WidthOfProcessor() {
#if defined(LUM_SCAN_X86)
  return __builtin_cpu_supports("avx2") ? 32 : 16;
#else
  return 16;
#endif
}

std::atomic<int> forcedWidth{0};

int Width() {
  static const int processor = WidthOfProcessor();
  const int forced = forcedWidth.load(std::memory_order_relaxed);
  return forced ? forced : processor;
}

// The two bytes of a folded needle tested a block at a time: a letter is compared as
// (byte | 0x20) with its lower case, anything else exactly.
struct Pair {
  unsigned char c0, c1, or0, or1;
  explicit Pair(std::string_view needle)
      : c0(static_cast<unsigned char>(needle[0])),
        c1(needle.size() > 1 ? static_cast<unsigned char>(needle[1]) : 0),
        or0((c0 >= 'a' && c0 <= 'z') ? 0x20 : 0),
        or1((c1 >= 'a' && c1 <= 'z') ? 0x20 : 0) {}
};

// Where a run of blocks stopped: at a match (`found`), or with none (npos) at the first start
// that no block tested (`next`).
struct Stop {
  size_t found, next;
};

// The last block start from which a block of `width` starts tests only starts up to lastStart
// and reads no more than `readable` bytes (`reach` bytes from its start), plus one; 0 for none.
inline size_t FullBlocksEnd(size_t lastStart, size_t readable, size_t width, size_t reach) {
  if (lastStart + 1 < width || readable < reach) return 0;
  return std::min(lastStart + 1 - width, readable - reach) + 1;
}

#if defined(LUM_SCAN_X86)
// The two tested bytes of 16 starts from h on: the second one at h + d1 (0 for a needle of one
// byte, whose tests are then the same).
struct Folded16 {
  __m128i v0, o0, v1, o1;
  size_t d1;
  explicit Folded16(const Pair& q, size_t m)
      : v0(_mm_set1_epi8(static_cast<char>(q.c0))),
        o0(_mm_set1_epi8(static_cast<char>(q.or0))),
        v1(_mm_set1_epi8(static_cast<char>(m > 1 ? q.c1 : q.c0))),
        o1(_mm_set1_epi8(static_cast<char>(m > 1 ? q.or1 : q.or0))),
        d1(m > 1) {}
  uint32_t Mask(const unsigned char* h) const {
    const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h));
    const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + d1));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(
        _mm_cmpeq_epi8(_mm_or_si128(b0, o0), v0), _mm_cmpeq_epi8(_mm_or_si128(b1, o1), v1))));
  }
};

// The starts of `mask` (bits for starts from i on) where the whole needle is: the first one, or
// npos.
inline size_t FirstFolded(std::string_view hay, std::string_view needle, size_t i, uint32_t mask) {
  while (mask) {
    const size_t at = i + static_cast<size_t>(__builtin_ctz(mask));
    if (EqualLow(hay.data() + at, needle.data(), needle.size())) return at;
    mask &= mask - 1;
  }
  return std::string_view::npos;
}

// Blocks of 16 starts from start i on while 17 bytes may be read from a block's start.
__attribute__((aligned(64))) Stop FoldedBlocks16(std::string_view hay, std::string_view needle,
                                                 const Pair& q, size_t i, size_t lastStart,
                                                 size_t readable) {
  const auto* h = reinterpret_cast<const unsigned char*>(hay.data());
  const Folded16 t(q, needle.size());
  for (const size_t full = FullBlocksEnd(lastStart, readable, 16, 17); i < full; i += 16)
    if (const uint32_t mask = t.Mask(h + i); __builtin_expect(mask != 0, 0)) {
      const size_t at = FirstFolded(hay, needle, i, mask);
      if (at != std::string_view::npos) return {at, at};
    }
  // The last block, whose starts pass lastStart.
  if (i <= lastStart && i + 17 <= readable) {
    const uint32_t mask = t.Mask(h + i) & ((1u << (lastStart - i + 1)) - 1);
    const size_t at = FirstFolded(hay, needle, i, mask);
    return {at, at == std::string_view::npos ? lastStart + 1 : at};
  }
  return {std::string_view::npos, i};
}

// The same with blocks of 32 starts (33 bytes read).
struct Folded32 {
  __m256i v0, o0, v1, o1;
  size_t d1;
  LUM_AVX2 explicit Folded32(const Pair& q, size_t m)
      : v0(_mm256_set1_epi8(static_cast<char>(q.c0))),
        o0(_mm256_set1_epi8(static_cast<char>(q.or0))),
        v1(_mm256_set1_epi8(static_cast<char>(m > 1 ? q.c1 : q.c0))),
        o1(_mm256_set1_epi8(static_cast<char>(m > 1 ? q.or1 : q.or0))),
        d1(m > 1) {}
  LUM_AVX2 uint32_t Mask(const unsigned char* h) const {
    const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h));
    const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h + d1));
    return static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(b0, o0), v0),
                                              _mm256_cmpeq_epi8(_mm256_or_si256(b1, o1), v1))));
  }
};

LUM_AVX2 __attribute__((aligned(64))) Stop FoldedBlocks32(std::string_view hay,
                                                          std::string_view needle, const Pair& q,
                                                          size_t i, size_t lastStart,
                                                          size_t readable) {
  const auto* h = reinterpret_cast<const unsigned char*>(hay.data());
  const Folded32 t(q, needle.size());
  for (const size_t full = FullBlocksEnd(lastStart, readable, 32, 33); i < full; i += 32)
    if (const uint32_t mask = t.Mask(h + i); __builtin_expect(mask != 0, 0)) {
      const size_t at = FirstFolded(hay, needle, i, mask);
      if (at != std::string_view::npos) return {at, at};
    }
  if (i <= lastStart && i + 33 <= readable) {
    const uint32_t mask =
        t.Mask(h + i) & static_cast<uint32_t>((uint64_t{1} << (lastStart - i + 1)) - 1);
    const size_t at = FirstFolded(hay, needle, i, mask);
    return {at, at == std::string_view::npos ? lastStart + 1 : at};
  }
  return {std::string_view::npos, i};
}
#endif

}  // namespace

int ScanWidth() { return Width(); }

void ForceScanWidth(int bytes) {
  int width = 0;  // the processor's
  if (bytes == 16 || (bytes == 32 && WidthOfProcessor() == 32)) width = bytes;
  forcedWidth.store(width, std::memory_order_relaxed);
}

size_t FindFolded(std::string_view hay, std::string_view needle, size_t readable) {
  const size_t n = hay.size(), m = needle.size();
  if (m == 0) return 0;
  if (n < m) return std::string_view::npos;
  const size_t lastStart = n - m;  // candidates are 0..lastStart
  const Pair q(needle);
  size_t i = 0;
#if defined(LUM_SCAN_X86)
  if (Width() == 32) {
    const Stop s = FoldedBlocks32(hay, needle, q, i, lastStart, readable);
    if (s.found != std::string_view::npos) return s.found;
    i = s.next;
  }
  const Stop s = FoldedBlocks16(hay, needle, q, i, lastStart, readable);
  if (s.found != std::string_view::npos) return s.found;
  i = s.next;
#else
  (void)readable;
#endif
  const auto* h = reinterpret_cast<const unsigned char*>(hay.data());
  for (; i <= lastStart; ++i) {
    if ((h[i] | q.or0) != q.c0) continue;
    if (m > 1 && (h[i + 1] | q.or1) != q.c1) continue;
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
  std::sort(set.begin(), set.end());
  set.erase(std::unique(set.begin(), set.end()), set.end());
  std::vector<bool> taken(set.size(), false);
  t = ByteTest{};
  for (size_t i = 0; i < set.size(); ++i) {
    if (taken[i]) continue;
    const uint8_t b = set[i];
    const auto with = static_cast<uint8_t>(b | 0x20);
    const auto pair = std::lower_bound(set.begin(), set.end(), with);
    const bool paired = with != b && pair != set.end() && *pair == with;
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
  return worst * 8 + t.n;
}

constexpr size_t kMaxAnchor = 16;

}  // namespace

Anchor MakeAnchor(const std::vector<std::string_view>& literals, bool foldSafe) {
  Anchor best;
  for (std::string_view lit : literals) {
    if (!IsValidUtf8(lit)) continue;
    // The run being read, in place: copied out only when it is the longest so far.
    ByteTest run[kMaxAnchor];
    size_t length = 0;
    bool foldSafeOnly = false;
    bool whole = true;  // until a character is left out or its tests pass more than its variants
    auto close = [&] {
      if (length > best.bytes.size()) {
        best.bytes.assign(run, run + length);
        best.foldSafeOnly = foldSafeOnly;
        // Variants have the length of the folded character: the run is the literal when it has
        // the literal's length.
        best.whole = whole && length == lit.size();
      }
      length = 0;
      foldSafeOnly = whole = false;
    };
    for (size_t i = 0; i < lit.size();) {
      const auto cp = static_cast<char32_t>(DecodeUtf8(lit, i));
      // ASCII: the letter in either case (k and s also as the Kelvin sign and the long s, which
      // a FoldSafe column holds nowhere), anything else itself.
      const bool alsoBeyond = cp < 0x80 && FoldedToFromBeyondAscii(cp);
      if (cp < 0x80 && (foldSafe || !alsoBeyond)) {
        if (length == kMaxAnchor) close();
        ByteTest& t = run[length++];
        t = ByteTest{};
        t.n = 1;
        const bool letter = cp >= 'a' && cp <= 'z';
        t.orBits[0] = letter ? 0x20 : 0;
        t.value[0] = static_cast<uint8_t>(cp);
        foldSafeOnly = foldSafeOnly || alsoBeyond;
        continue;
      }
      // Else every character folding to this one, of one length, byte by byte.
      std::vector<std::string> variants;
      for (char32_t v : CodePointsFoldingTo(cp)) variants.push_back(Utf8(v));
      const size_t len = variants.front().size();
      bool fits = length + len <= kMaxAnchor;
      ByteTest tests[4];
      // The byte tests pass every combination of the variants' bytes at each place: exactly the
      // variants when there are as many of them as combinations.
      size_t combinations = 1;
      for (size_t j = 0; fits && j < len; ++j) {
        std::vector<uint8_t> set;
        for (const auto& v : variants) {
          if (v.size() != len) {
            fits = false;
            break;
          }
          set.push_back(static_cast<uint8_t>(v[j]));
        }
        std::sort(set.begin(), set.end());
        combinations *= static_cast<size_t>(std::unique(set.begin(), set.end()) - set.begin());
        fits = fits && TestOf(std::move(set), tests[j]);
      }
      if (!fits) {
        close();
        continue;
      }
      std::sort(variants.begin(), variants.end());
      const auto distinct =
          static_cast<size_t>(std::unique(variants.begin(), variants.end()) - variants.begin());
      whole = whole && combinations == distinct;
      std::copy(tests, tests + len, run + length);
      length += len;
    }
    close();
  }
  // The two rarest bytes are the ones tested a block at a time.
  const size_t m = best.bytes.size();
  int rank[kMaxAnchor];
  for (size_t j = 0; j < m; ++j) rank[j] = Commonness(best.bytes[j]);
  for (size_t j = 1; j < m; ++j)
    if (rank[j] < rank[best.first]) best.first = static_cast<uint8_t>(j);
  best.second = best.first;
  for (size_t j = 0; j < m; ++j)
    if (j != best.first && (best.second == best.first || rank[j] < rank[best.second]))
      best.second = static_cast<uint8_t>(j);
  return best;
}

namespace {

// Whether the anchor's every byte passes at h.
inline bool AnchorAt(const uint8_t* h, const Anchor& a) {
  for (size_t j = 0, m = a.bytes.size(); j < m; ++j)
    if (!a.bytes[j].Passes(h[j])) return false;
  return true;
}

inline size_t FirstAnchor(const uint8_t* h, const Anchor& a, size_t i, uint32_t mask) {
  while (mask) {
    const size_t at = i + static_cast<size_t>(__builtin_ctz(mask));
    if (AnchorAt(h + at, a)) return at;
    mask &= mask - 1;
  }
  return std::string_view::npos;
}

#if defined(LUM_SCAN_X86)
// The anchor's two tested bytes of 16 starts from h on, with kTests byte tests each: 1 when each
// has one test, else 4 (unused tests repeat the first, so that every one may be applied).
template <int kTests>
struct Anchor16 {
  __m128i ors[2][kTests], vals[2][kTests];
  size_t d[2];
  explicit Anchor16(const Anchor& a) : d{a.first, a.second} {
    const ByteTest* tests[2] = {&a.bytes[a.first], &a.bytes[a.second]};
    for (int t = 0; t < 2; ++t)
      for (int k = 0; k < kTests; ++k) {
        const int u = k < tests[t]->n ? k : 0;
        ors[t][k] = _mm_set1_epi8(static_cast<char>(tests[t]->orBits[u]));
        vals[t][k] = _mm_set1_epi8(static_cast<char>(tests[t]->value[u]));
      }
  }
  __m128i Test(const unsigned char* h, int t) const {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + d[t]));
    __m128i eq = _mm_cmpeq_epi8(_mm_or_si128(b, ors[t][0]), vals[t][0]);
    for (int k = 1; k < kTests; ++k)
      eq = _mm_or_si128(eq, _mm_cmpeq_epi8(_mm_or_si128(b, ors[t][k]), vals[t][k]));
    return eq;
  }
  uint32_t Mask(const unsigned char* h) const {
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(Test(h, 0), Test(h, 1))));
  }
};

// Blocks of 16 starts while the tested bytes of all of them may be read; as FoldedBlocks16.
template <int kTests>
__attribute__((aligned(64))) Stop AnchorBlocks16(const uint8_t* h, const Anchor& a, size_t i,
                                                 size_t lastStart, size_t readable) {
  const Anchor16<kTests> t(a);
  const size_t reach = std::max(a.first, a.second) + 16u;
  for (const size_t full = FullBlocksEnd(lastStart, readable, 16, reach); i < full; i += 16)
    if (const uint32_t mask = t.Mask(h + i); __builtin_expect(mask != 0, 0)) {
      const size_t at = FirstAnchor(h, a, i, mask);
      if (at != std::string_view::npos) return {at, at};
    }
  if (i <= lastStart && i + reach <= readable) {
    const uint32_t mask = t.Mask(h + i) & ((1u << (lastStart - i + 1)) - 1);
    const size_t at = FirstAnchor(h, a, i, mask);
    return {at, at == std::string_view::npos ? lastStart + 1 : at};
  }
  return {std::string_view::npos, i};
}

// The same with blocks of 32 starts.
template <int kTests>
struct Anchor32 {
  __m256i ors[2][kTests], vals[2][kTests];
  size_t d[2];
  LUM_AVX2 explicit Anchor32(const Anchor& a) : d{a.first, a.second} {
    const ByteTest* tests[2] = {&a.bytes[a.first], &a.bytes[a.second]};
    for (int t = 0; t < 2; ++t)
      for (int k = 0; k < kTests; ++k) {
        const int u = k < tests[t]->n ? k : 0;
        ors[t][k] = _mm256_set1_epi8(static_cast<char>(tests[t]->orBits[u]));
        vals[t][k] = _mm256_set1_epi8(static_cast<char>(tests[t]->value[u]));
      }
  }
  LUM_AVX2 __m256i Test(const unsigned char* h, int t) const {
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h + d[t]));
    __m256i eq = _mm256_cmpeq_epi8(_mm256_or_si256(b, ors[t][0]), vals[t][0]);
    for (int k = 1; k < kTests; ++k)
      eq = _mm256_or_si256(eq, _mm256_cmpeq_epi8(_mm256_or_si256(b, ors[t][k]), vals[t][k]));
    return eq;
  }
  LUM_AVX2 uint32_t Mask(const unsigned char* h) const {
    return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(Test(h, 0), Test(h, 1))));
  }
};

template <int kTests>
LUM_AVX2 __attribute__((aligned(64))) Stop AnchorBlocks32(const uint8_t* h, const Anchor& a,
                                                          size_t i, size_t lastStart,
                                                          size_t readable) {
  const Anchor32<kTests> t(a);
  const size_t reach = std::max(a.first, a.second) + 32u;
  for (const size_t full = FullBlocksEnd(lastStart, readable, 32, reach); i < full; i += 32)
    if (const uint32_t mask = t.Mask(h + i); __builtin_expect(mask != 0, 0)) {
      const size_t at = FirstAnchor(h, a, i, mask);
      if (at != std::string_view::npos) return {at, at};
    }
  if (i <= lastStart && i + reach <= readable) {
    const uint32_t mask =
        t.Mask(h + i) & static_cast<uint32_t>((uint64_t{1} << (lastStart - i + 1)) - 1);
    const size_t at = FirstAnchor(h, a, i, mask);
    return {at, at == std::string_view::npos ? lastStart + 1 : at};
  }
  return {std::string_view::npos, i};
}
#endif

}  // namespace

size_t FindAnchor(std::string_view hay, const Anchor& a, size_t readable) {
  const size_t n = hay.size(), m = a.bytes.size();
  if (m == 0) return 0;
  if (n < m) return std::string_view::npos;
  const auto* h = reinterpret_cast<const uint8_t*>(hay.data());
  const size_t lastStart = n - m;
  size_t i = 0;
#if defined(LUM_SCAN_X86)
  // Most tested bytes have one test (an ASCII letter, a continuation byte in either case).
  const bool one = a.bytes[a.first].n == 1 && a.bytes[a.second].n == 1;
  if (Width() == 32) {
    const Stop s = one ? AnchorBlocks32<1>(h, a, i, lastStart, readable)
                       : AnchorBlocks32<4>(h, a, i, lastStart, readable);
    if (s.found != std::string_view::npos) return s.found;
    i = s.next;
  }
  const Stop s = one ? AnchorBlocks16<1>(h, a, i, lastStart, readable)
                     : AnchorBlocks16<4>(h, a, i, lastStart, readable);
  if (s.found != std::string_view::npos) return s.found;
  i = s.next;
#else
  (void)readable;
#endif
  for (; i <= lastStart; ++i)
    if (AnchorAt(h + i, a)) return i;
  return std::string_view::npos;
}

}  // namespace lum
