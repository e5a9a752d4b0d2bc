#pragma once
// The block scans of criteria matching: ASCII text compared with a folded value ignoring letter
// case, and the search of a whole column's text store at once (instead of text by text) for the
// clauses that allow it. Used by the matcher (Criteria.cpp).
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "base/Utf8.h"
#include "contracts/recordset/Criteria.h"
#include "contracts/recordset/RowStore.h"

namespace lum {

// Whether t[0..n) lowered byte by byte equals the folded p[0..n).
inline bool EqualLow(const char* t, const char* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (AsciiLower(static_cast<unsigned char>(t[i])) != static_cast<unsigned char>(p[i]))
      return false;
  return true;
}

// How a clause can search a column's whole arena at once instead of text by text.
enum class ScanKind : uint8_t {
  None,
  // An ASCII "contains" clause on a column where no character folds to ASCII: a hit inside a
  // row's text is a match.
  Exact,
  // The clause's anchor: a hit marks a row that may match, for the matcher to decide.
  Anchor,
  // The anchor is the clause's whole value (Anchor::whole). A hit inside a row's text is a match
  // of a "contains" clause (WholeContains); of a "begins with" one when it is at the text's start
  // (WholePrefix); of = or a LIKE without wildcards when it is the whole text (WholeText). A row
  // whose first hit is not so does not match.
  WholeContains,
  WholePrefix,
  WholeText,
};

inline ScanKind ScanOf(const Criteria::Clause& c, const StoreColumn& col) {
  if (!c.text || c.nullValue) return ScanKind::None;
  using Shape = Criteria::Clause::Shape;
  const StoreColumn::TextStats& stats = col.Stats();
  if (c.op == Criteria::Op::Like && c.shape == Shape::Contains && c.asciiFast &&
      (stats.AllAscii || stats.FoldSafe) && !c.folded.empty())
    return ScanKind::Exact;
  if (c.anchor.bytes.empty() || (!stats.FoldSafe && c.anchor.foldSafeOnly)) return ScanKind::None;
  if (c.anchor.whole && c.anchor.bytes.size() == c.folded.size()) {
    if (c.op == Criteria::Op::Eq) return ScanKind::WholeText;
    if (c.op == Criteria::Op::Like) {
      if (c.shape == Shape::Contains) return ScanKind::WholeContains;
      if (c.shape == Shape::Prefix) return ScanKind::WholePrefix;
      if (c.shape == Shape::Exact) return ScanKind::WholeText;
    }
  }
  return ScanKind::Anchor;
}

// Which block width the scans use: 32 bytes where the processor has AVX2, else 16.
int ScanWidth();
// For tests: 16 makes the scans use 16-byte blocks, 32 the processor's widest (where it has AVX2),
// 0 the processor's choice again.
void ForceScanWidth(int bytes);

// Calls `visit(row, sure)` in ascending order for the rows in [from, to) that may match a clause
// of kind `kind` (not None), until it returns false; `sure` says the row matches, else the matcher
// has to decide. The arena is searched once over the rows' texts that lie in row order; the
// moved rows are visited in their place among the hits.
template <class Visit>
void ScanCandidates(const Criteria::Clause& c, ScanKind kind, const StoreColumn& col,
                    uint32_t from, uint32_t to, uint32_t rows, Visit visit) {
  if (from >= to) return;
  const StoreColumn::TextStats& stats = col.Stats();
  uint32_t moved = stats.NextMoved(from, to);
#ifdef LUM_DEBUG_CHECKS
  // Every row is visited once, ascending, inside [from, to).
  uint64_t next = from;
  auto visitOnce = [&](uint32_t row, bool sure) {
    LUM_DEBUG_CHECK(row >= next && row < to, "scan visits ascending rows in range");
    next = uint64_t{row} + 1;
    return visit(row, sure);
  };
#else
  auto& visitOnce = visit;
#endif
  auto movedBelow = [&](uint32_t below) {
    for (; moved < below; moved = stats.NextMoved(moved + 1, to)) {
      LUM_DEBUG_CHECK(stats.IsMoved(moved), "the scan's next moved row is moved");
      if (!visitOnce(moved, false)) return false;
    }
    return true;
  };
  const std::string_view arena(col.Arena);
  const uint32_t* keys = stats.Keys(col.Offsets);
  const size_t end = to < rows ? keys[to] : arena.size();
  LUM_DEBUG_CHECK(keys[from] <= end && end <= arena.size(), "the scanned keys lie in the arena");
#ifdef LUM_DEBUG_CHECKS
  // The hits are mapped to rows by a binary search over the keys: they must ascend.
  for (uint32_t r = from; r + 1 < to; ++r)
    LUM_DEBUG_CHECK(keys[r] <= keys[r + 1], "the scanned rows' keys ascend");
#endif
  const size_t m = kind == ScanKind::Exact ? c.folded.size() : c.anchor.bytes.size();
  size_t at = keys[from];
  size_t last = from;  // keys[last] <= every hit still to come
  while (at < end) {
    const std::string_view hay = arena.substr(at, end - at);
    const size_t found = kind == ScanKind::Exact ? FindFolded(hay, c.folded, arena.size() - at)
                                                 : FindAnchor(hay, c.anchor, arena.size() - at);
    if (found == std::string_view::npos) break;
    const size_t h = at + found;
    // The row whose text starts at or before the hit: the last key <= h. Hits come in arena
    // order, so the search gallops on from the row of the last one.
    size_t step = 1;
    while (last + step < to && keys[last + step] <= h) step *= 2;
    const uint32_t* hi = keys + std::min<size_t>(last + step, to);
    const uint32_t row = static_cast<uint32_t>(
        std::upper_bound(keys + last + step / 2, hi, static_cast<uint32_t>(h)) - keys - 1);
    // The row found holds the hit's position: its key is at or below it, the next row's above.
    LUM_DEBUG_CHECK(keys[row] <= h && (row + 1 >= to || keys[row + 1] > h),
                    "the scan maps a hit to the row whose key precedes it");
    last = row;
    if (!col.IsNull(row) && !stats.IsMoved(row)) {
      const std::string_view t = col.TextAt(row);
      const size_t start = static_cast<size_t>(t.data() - arena.data());
      if (h >= start && h + m <= start + t.size()) {
        // One hit per row: the first one tells.
        at = start + t.size();
        if ((kind == ScanKind::WholePrefix && h != start) ||
            (kind == ScanKind::WholeText && (h != start || t.size() != m)))
          continue;
        if (!movedBelow(row) || !visitOnce(row, kind != ScanKind::Anchor)) return;
        continue;
      }
    }
    at = h + 1;
  }
  movedBelow(to);
}

}  // namespace lum
