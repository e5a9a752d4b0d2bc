// The criteria matcher: a parsed criteria against one row, and the selection of the matching
// rows of a store (through the block scans of CriteriaScan.h where a clause allows them).
#include "contracts/Criteria.h"

#include <algorithm>
#include <iterator>

#include "contracts/CriteriaScan.h"
#include "lumapp/base/Text.h"

namespace lum {
namespace {

// ---------------------------------------------------------------------------------------------
// Folding of non-ASCII row text into a per-thread buffer that only ever grows.

std::string_view FoldIntoBuffer(std::string_view s) {
  thread_local std::string buffer;
  return FoldCaseInto(s, buffer);
}

// ---------------------------------------------------------------------------------------------
// Comparisons of row text (lowered byte by byte) with folded values.

int CompareLow(std::string_view t, std::string_view p) {
  const size_t n = std::min(t.size(), p.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char a = Low(static_cast<unsigned char>(t[i]));
    const unsigned char b = static_cast<unsigned char>(p[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return t.size() < p.size() ? -1 : (t.size() > p.size() ? 1 : 0);
}

// Wildcard matching with one-character pieces: the classic backtracking on the last run.
bool MatchGeneral(const std::vector<Criteria::Piece>& pieces, std::string_view t) {
  size_t pi = 0, ti = 0;
  size_t starPiece = std::string::npos, starText = 0;
  while (ti < t.size() || pi < pieces.size()) {
    if (pi < pieces.size()) {
      const auto& pc = pieces[pi];
      if (pc.kind == Criteria::Piece::AnyRun) {
        starPiece = pi++;
        starText = ti;
        continue;
      }
      if (pc.kind == Criteria::Piece::OneChar && ti < t.size()) {
        DecodeUtf8(t, ti);  // one code point, or one byte that is not UTF-8
        ++pi;
        continue;
      }
      if (pc.kind == Criteria::Piece::Literal && t.size() - ti >= pc.text.size() &&
          EqualLow(t.data() + ti, pc.text.data(), pc.text.size())) {
        ti += pc.text.size();
        ++pi;
        continue;
      }
    }
    if (starPiece == std::string::npos || starText >= t.size()) return false;
    // Let the last run take one more character and try again from there.
    DecodeUtf8(t, starText);
    ti = starText;
    pi = starPiece + 1;
  }
  return true;
}

bool MatchLike(const Criteria::Clause& c, std::string_view t, size_t readable) {
  using Shape = Criteria::Clause::Shape;
  const std::string& s = c.folded;
  switch (c.shape) {
    case Shape::Exact:
      return t.size() == s.size() && EqualLow(t.data(), s.data(), s.size());
    case Shape::Prefix:
      return t.size() >= s.size() && EqualLow(t.data(), s.data(), s.size());
    case Shape::Suffix:
      return t.size() >= s.size() && EqualLow(t.data() + t.size() - s.size(), s.data(), s.size());
    case Shape::Contains:
      return FindFolded(t, s, readable) != std::string_view::npos;
    case Shape::Segments: {
      size_t at = 0;
      size_t first = 0, last = c.segments.size();
      if (c.anchoredStart) {
        const std::string& g = c.segments.front();
        if (t.size() < g.size() || !EqualLow(t.data(), g.data(), g.size())) return false;
        at = g.size();
        first = 1;
      }
      size_t end = t.size();
      if (c.anchoredEnd) {
        const std::string& g = c.segments.back();
        if (end < at + g.size() || !EqualLow(t.data() + end - g.size(), g.data(), g.size()))
          return false;
        end -= g.size();
        --last;
      }
      for (size_t i = first; i < last; ++i) {
        const std::string& g = c.segments[i];
        const size_t pos = FindFolded(t.substr(at, end - at), g, readable - at);
        if (pos == std::string_view::npos) return false;
        at += pos + g.size();
      }
      return true;
    }
    case Shape::General:
      return MatchGeneral(c.pieces, t);
  }
  return false;
}

bool CompareResult(Criteria::Op op, int cmp) {
  switch (op) {
    case Criteria::Op::Eq:
      return cmp == 0;
    case Criteria::Op::Ne:
      return cmp != 0;
    case Criteria::Op::Lt:
      return cmp < 0;
    case Criteria::Op::Gt:
      return cmp > 0;
    case Criteria::Op::Le:
      return cmp <= 0;
    case Criteria::Op::Ge:
      return cmp >= 0;
    case Criteria::Op::Like:
      return false;
  }
  return false;
}

bool MatchFoldedText(const Criteria::Clause& c, std::string_view t, size_t readable) {
  switch (c.op) {
    case Criteria::Op::Like:
      return MatchLike(c, t, readable);
    case Criteria::Op::Eq:
      return t.size() == c.folded.size() && EqualLow(t.data(), c.folded.data(), t.size());
    case Criteria::Op::Ne:
      return !(t.size() == c.folded.size() && EqualLow(t.data(), c.folded.data(), t.size()));
    default:
      return CompareResult(c.op, CompareLow(t, c.folded));
  }
}

bool CompareNumber(Criteria::Op op, double a, double b) {
  switch (op) {
    case Criteria::Op::Eq:
      return a == b;
    case Criteria::Op::Ne:
      return a != b;
    case Criteria::Op::Lt:
      return a < b;
    case Criteria::Op::Gt:
      return a > b;
    case Criteria::Op::Le:
      return a <= b;
    case Criteria::Op::Ge:
      return a >= b;
    case Criteria::Op::Like:
      return false;
  }
  return false;
}

// How many bytes from `p` may be read inside the column's arena.
inline size_t Readable(const StoreColumn& col, std::string_view t) {
  return static_cast<size_t>(col.Arena.data() + col.Arena.size() - t.data());
}

inline bool MatchRow(const Criteria::Clause& c, const StoreColumn& col, uint32_t row) {
  const bool null = col.IsNull(row);
  if (c.nullValue) return c.op == Criteria::Op::Eq ? null : !null;
  if (null) return false;
  if (c.text) {
    const std::string_view t = col.TextAt(row);
    if (c.asciiFast) {
      if (MatchFoldedText(c, t, Readable(col, t))) return true;
      if (col.AllAscii || col.FoldSafe || !HasCharFoldingToAscii(t)) return false;
      return MatchTextClause(c, t, false);
    }
    if (col.AllAscii) return MatchFoldedText(c, t, Readable(col, t));
    if (!c.asciiRun.empty() && col.FoldSafe &&
        FindFolded(t, c.asciiRun, Readable(col, t)) == std::string_view::npos)
      return false;
    if (c.rawSuffices) {
      if (MatchFoldedText(c, t, Readable(col, t))) return true;
    } else if (IsAscii(t)) {
      return MatchFoldedText(c, t, Readable(col, t));
    }
    return MatchTextClause(c, t, false);
  }
  return CompareNumber(c.op, col.NumberAt(row), c.number);
}

}  // namespace

bool MatchTextClause(const Criteria::Clause& c, std::string_view text, bool ascii) {
  if (ascii) return MatchFoldedText(c, text, text.size());
  const std::string_view folded = FoldIntoBuffer(text);
  return MatchFoldedText(c, folded, folded.size());
}

bool Criteria::Eval(const RowStore& store, int32_t node, uint32_t row) const {
  const Node& n = nodes_[static_cast<size_t>(node)];
  if (n.kind == Node::Leaf) {
    const Clause& c = clauses_[static_cast<size_t>(n.clause)];
    return MatchRow(c, store.Columns[static_cast<size_t>(c.column)], row);
  }
  const bool isAnd = n.kind == Node::And;
  for (uint32_t k = 0; k < n.count; ++k)
    if (Eval(store, children_[n.first + k], row) != isAnd) return !isAnd;
  return isAnd;
}

uint32_t Criteria::FirstFrom(const RowStore& store, uint32_t from) const {
  if (nodes_.size() == 1) {
    const Clause& c = clauses_.front();
    const StoreColumn& col = store.Columns[static_cast<size_t>(c.column)];
    if (ArenaScannable(c, col)) {
      uint32_t first = UINT32_MAX;
      ScanArena(c.folded, col, from, store.Rows, [&](uint32_t r) {
        first = r;
        return false;
      });
      return first;
    }
    if (RunScannable(c, col)) {
      uint32_t first = UINT32_MAX;
      ScanArena(c.asciiRun, col, from, store.Rows, [&](uint32_t r) {
        if (!MatchRow(c, col, r)) return true;
        first = r;
        return false;
      });
      return first;
    }
  }
  for (uint32_t r = from; r < store.Rows; ++r)
    if (Matches(store, r)) return r;
  return UINT32_MAX;
}

bool Criteria::Matches(const RowStore& store, uint32_t row) const {
  if (root_ < 0) return true;
  if (nodes_.size() == 1) {
    const Clause& c = clauses_.front();
    return MatchRow(c, store.Columns[static_cast<size_t>(c.column)], row);
  }
  return Eval(store, root_, row);
}

namespace {

// Runs one clause over a list of rows (or rows 0..n-1), keeping the matches in order.
template <class RowAt>
void SelectClause(const Criteria::Clause& c, const StoreColumn& col, size_t n, RowAt rowAt,
                  std::vector<uint32_t>& out) {
  if (c.nullValue || c.text) {
    for (size_t k = 0; k < n; ++k) {
      const uint32_t r = rowAt(k);
      if (MatchRow(c, col, r)) out.push_back(r);
    }
    return;
  }
  // Numbers: one tight loop per storage width.
  auto run = [&](auto get) {
    for (size_t k = 0; k < n; ++k) {
      const uint32_t r = rowAt(k);
      if (!col.IsNull(r) && CompareNumber(c.op, get(r), c.number)) out.push_back(r);
    }
  };
  switch (col.Kind) {
    case StoreKind::Int32:
      run([&](uint32_t r) { return double(col.Get<int32_t>(r)); });
      break;
    case StoreKind::Double:
    case StoreKind::Date:
      run([&](uint32_t r) { return col.Get<double>(r); });
      break;
    default:
      run([&](uint32_t r) { return col.NumberAt(r); });
      break;
  }
}

}  // namespace

void Criteria::SelectNode(const RowStore& store, int32_t node, const uint32_t* in, size_t n,
                          std::vector<uint32_t>& out) const {
  const Node& nd = nodes_[static_cast<size_t>(node)];
  switch (nd.kind) {
    case Node::Leaf: {
      const Clause& c = clauses_[static_cast<size_t>(nd.clause)];
      const StoreColumn& col = store.Columns[static_cast<size_t>(c.column)];
      if (!in && ArenaScannable(c, col))
        ScanArena(c.folded, col, 0, static_cast<uint32_t>(n), [&out](uint32_t r) {
          out.push_back(r);
          return true;
        });
      else if (!in && RunScannable(c, col))
        ScanArena(c.asciiRun, col, 0, static_cast<uint32_t>(n), [&](uint32_t r) {
          if (MatchRow(c, col, r)) out.push_back(r);
          return true;
        });
      else if (in)
        SelectClause(
            c, col, n, [in](size_t k) { return in[k]; }, out);
      else
        SelectClause(
            c, col, n, [](size_t k) { return static_cast<uint32_t>(k); }, out);
      return;
    }
    case Node::And: {
      // Each operand looks only at the rows the ones before it kept.
      std::vector<uint32_t> kept, next;
      SelectNode(store, children_[nd.first], in, n, kept);
      for (uint32_t k = 1; k < nd.count && !kept.empty(); ++k) {
        next.clear();
        SelectNode(store, children_[nd.first + k], kept.data(), kept.size(), next);
        kept.swap(next);
      }
      out.insert(out.end(), kept.begin(), kept.end());
      return;
    }
    case Node::Or: {
      // Rows come in ascending order; the union of the operands keeps that order.
      std::vector<uint32_t> acc, part, merged;
      for (uint32_t k = 0; k < nd.count; ++k) {
        part.clear();
        SelectNode(store, children_[nd.first + k], in, n, part);
        merged.clear();
        std::set_union(acc.begin(), acc.end(), part.begin(), part.end(),
                       std::back_inserter(merged));
        acc.swap(merged);
      }
      out.insert(out.end(), acc.begin(), acc.end());
      return;
    }
  }
}

std::string_view Criteria::LeftOfAnd(std::string_view text) const {
  if (leftEnd_ == std::string_view::npos || leftEnd_ > text.size()) return {};
  return text.substr(0, leftEnd_);
}

std::vector<uint32_t> Criteria::SelectRight(const RowStore& store,
                                            const std::vector<uint32_t>& in) const {
  std::vector<uint32_t> out;
  const Node& root = nodes_[static_cast<size_t>(root_)];
  SelectNode(store, children_[root.first + root.count - 1], in.data(), in.size(), out);
  return out;
}

std::vector<uint32_t> Criteria::Select(const RowStore& store,
                                       const std::vector<uint32_t>* in) const {
  std::vector<uint32_t> out;
  const size_t n = in ? in->size() : store.Rows;
  if (root_ < 0) {
    if (in) return *in;
    out.resize(n);
    for (size_t k = 0; k < n; ++k) out[k] = static_cast<uint32_t>(k);
    return out;
  }
  SelectNode(store, root_, in ? in->data() : nullptr, n, out);
  return out;
}

}  // namespace lum
