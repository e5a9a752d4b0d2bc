#include "contracts/CriteriaScan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lum {

// Aligned so that the block loop lies the same way in every build: its speed depends on it.
__attribute__((aligned(64))) size_t FindFolded(std::string_view hay, std::string_view needle,
                                               size_t readable) {
  const size_t n = hay.size(), m = needle.size();
  if (m == 0) return 0;
  if (n < m) return std::string_view::npos;
  const auto* h = reinterpret_cast<const unsigned char*>(hay.data());
  const auto* p = reinterpret_cast<const unsigned char*>(needle.data());
  const size_t lastStart = n - m;  // candidates are 0..lastStart
  // For a letter compare (byte | 0x20) with the lower-case letter; anything else exactly.
  const unsigned char c0 = p[0], c1 = m > 1 ? p[1] : 0;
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
    const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
    __m128i eq = _mm_cmpeq_epi8(_mm_or_si128(b0, o0), v0);
    if (m > 1) {
      const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + 1));
      eq = _mm_and_si128(eq, _mm_cmpeq_epi8(_mm_or_si128(b1, o1), v1));
    }
    auto mask = static_cast<uint32_t>(_mm_movemask_epi8(eq));
    if (lastStart - i < 15) mask &= (1u << (lastStart - i + 1)) - 1;
    while (mask) {
      const size_t at = i + static_cast<size_t>(__builtin_ctz(mask));
      if (EqualLow(hay.data() + at, needle.data(), m)) return at;
      mask &= mask - 1;
    }
    i += 16;
  }
#else
  (void)readable;
#endif
  for (; i <= lastStart; ++i) {
    if ((h[i] | or0) != c0) continue;
    if (m > 1 && (h[i + 1] | or1) != c1) continue;
    if (EqualLow(hay.data() + i, needle.data(), m)) return i;
  }
  return std::string_view::npos;
}

}  // namespace lum
