#pragma once
// The block scans of criteria matching: ASCII text compared with a folded value ignoring letter
// case, and the search of a whole column's text store at once (instead of text by text) for the
// clauses that allow it. Used by the matcher (Criteria.cpp).
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "contracts/Criteria.h"
#include "contracts/RowStore.h"

namespace lum {

inline unsigned char Low(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

// Whether t[0..n) lowered byte by byte equals the folded p[0..n).
inline bool EqualLow(const char* t, const char* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (Low(static_cast<unsigned char>(t[i])) != static_cast<unsigned char>(p[i])) return false;
  return true;
}

// A "contains" clause on a column whose texts lie in row order can search the whole arena at
// once instead of text by text: a hit is mapped back to its row and kept when it lies inside that
// row's text.
inline bool ArenaScannable(const Criteria::Clause& c, const StoreColumn& col) {
  return c.text && !c.nullValue && c.op == Criteria::Op::Like &&
         c.shape == Criteria::Clause::Shape::Contains && c.asciiFast && col.Ordered &&
         (col.AllAscii || col.FoldSafe) && !c.folded.empty();
}

// Calls `hit(row)` for every row from `from` on whose text contains the clause's value, in row
// order, until it returns false.
template <class Hit>
void ScanArena(std::string_view needle, const StoreColumn& col, uint32_t from, uint32_t rows,
               Hit hit) {
  if (from >= rows) return;
  const std::string_view arena(col.Arena);
  size_t at = col.Offsets[from];
  while (at < arena.size()) {
    const size_t found = FindFolded(arena.substr(at), needle, arena.size() - at);
    if (found == std::string_view::npos) return;
    const size_t h = at + found;
    // The row whose text starts at or before the hit: the last offset <= h.
    const auto it = std::upper_bound(col.Offsets.begin() + from, col.Offsets.begin() + rows,
                                     static_cast<uint32_t>(h));
    const auto row = static_cast<uint32_t>(it - col.Offsets.begin()) - 1;
    if (!col.IsNull(row)) {
      const std::string_view t = col.TextAt(row);
      const size_t start = static_cast<size_t>(t.data() - arena.data());
      if (h >= start && h + needle.size() <= start + t.size()) {
        if (!hit(row)) return;
        at = start + t.size();  // one hit per row
        continue;
      }
    }
    at = h + 1;
  }
}

// A clause whose value holds non-ASCII letters, on a column whose texts lie in row order and
// hold no character folding to ASCII: the arena is searched for the value's longest ASCII run,
// and only the rows holding it are folded and matched.
inline bool RunScannable(const Criteria::Clause& c, const StoreColumn& col) {
  return c.text && !c.nullValue && !c.asciiRun.empty() && col.Ordered && col.FoldSafe;
}

}  // namespace lum
