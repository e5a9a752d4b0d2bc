#include "base/Utf8.h"

#include <unicode/uset.h>

#include <algorithm>
#include <utility>

#include "lumapp/base/Text.h"

namespace lum {
namespace {

// What case folding does to the characters it changes (code points beyond ASCII that fold to
// something else): the ones that fold to ASCII (the long s and the Kelvin sign), so that text
// without them can match an ASCII value only in its ASCII bytes; and every such character by
// what it folds to, for the characters that fold to a given one.
struct FoldsToAscii {
  uint64_t two[32] = {};       // two-byte characters: bit (second byte & 63) of lead - 0xC0
  bool lead[256] = {};         // lead bytes of longer characters in `chars`
  std::vector<UChar32> chars;  // sorted, three and four bytes
  std::vector<std::pair<char32_t, char32_t>> byFolding;  // (folding, character), sorted
  bool asciiTarget[128] = {};  // ASCII characters that some character beyond ASCII folds to

  FoldsToAscii() {
    UErrorCode st = U_ZERO_ERROR;
    static const UChar pattern[] = u"[:Changes_When_Casefolded:]";
    USet* set = uset_openPattern(pattern, -1, &st);
    if (U_FAILURE(st)) return;
    const int32_t ranges = uset_getItemCount(set);
    for (int32_t r = 0; r < ranges; ++r) {
      UChar32 from, to;
      UErrorCode e = U_ZERO_ERROR;
      if (uset_getItem(set, r, &from, &to, nullptr, 0, &e) != 0) continue;
      for (UChar32 cp = std::max<UChar32>(from, 0); cp <= to; ++cp) {
        const char32_t folded = FoldCodePoint(static_cast<char32_t>(cp));
        if (folded != static_cast<char32_t>(cp))
          byFolding.emplace_back(folded, static_cast<char32_t>(cp));
        if (cp < 0x80 || folded >= 0x80) continue;
        asciiTarget[folded] = true;
        char utf8[4];
        const size_t k = EncodeUtf8(static_cast<char32_t>(cp), utf8);
        const auto lead0 = static_cast<unsigned char>(utf8[0]);
        if (k == 2) {
          two[lead0 - 0xC0] |= uint64_t{1} << (static_cast<unsigned char>(utf8[1]) & 63);
        } else {
          chars.push_back(cp);
          lead[lead0] = true;
        }
      }
    }
    uset_close(set);
    std::sort(chars.begin(), chars.end());
    std::sort(byFolding.begin(), byFolding.end());
  }
};

const FoldsToAscii& FoldTable() {
  static const FoldsToAscii table;
  return table;
}

}  // namespace

std::vector<char32_t> CodePointsFoldingTo(char32_t folded) {
  const auto& by = FoldTable().byFolding;
  std::vector<char32_t> out{folded};
  auto it = std::lower_bound(by.begin(), by.end(), std::make_pair(folded, char32_t{0}));
  for (; it != by.end() && it->first == folded; ++it) out.push_back(it->second);
  std::sort(out.begin(), out.end());
  return out;
}

bool FoldedToFromBeyondAscii(char32_t ascii) {
  return ascii < 0x80 && FoldTable().asciiTarget[ascii];
}

bool HasCharFoldingToAscii(std::string_view t) {
  const FoldsToAscii& table = FoldTable();
  const auto* p = reinterpret_cast<const uint8_t*>(t.data());
  const size_t n = t.size();
  size_t i = 0;
  while (i < n) {
    // Skip ASCII a block at a time (whole arenas are checked too).
    if (i + 16 <= n) {
      uint64_t w[2];
      std::memcpy(w, p + i, 16);
      if (!((w[0] | w[1]) & 0x8080808080808080ull)) {
        i += 16;
        continue;
      }
    }
    if (i + 8 <= n) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      if (!(w & 0x8080808080808080ull)) {
        i += 8;
        continue;
      }
    }
    const uint8_t b = p[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    if (b >= 0xC0 && b < 0xE0 && i + 1 < n && (p[i + 1] & 0xC0) == 0x80) {
      if ((table.two[b - 0xC0] >> (p[i + 1] & 63)) & 1) return true;
      i += 2;
      continue;
    }
    if (!table.lead[b]) {
      ++i;
      continue;
    }
    const int32_t cp = DecodeUtf8(t, i);
    if (cp >= 0 && std::binary_search(table.chars.begin(), table.chars.end(), cp)) return true;
  }
  return false;
}

}  // namespace lum
