// The criteria matcher: a parsed criteria against one row, and the selection of the matching
// rows of a store (through the block scans of CriteriaScan.h where a clause allows them).
#include "contracts/recordset/Criteria.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "contracts/recordset/CriteriaScan.h"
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
    const unsigned char a = AsciiLower(static_cast<unsigned char>(t[i]));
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
    const StoreColumn::TextStats& stats = col.Stats();
    if (c.asciiFast) {
      if (MatchFoldedText(c, t, Readable(col, t))) return true;
      if (stats.AllAscii || stats.FoldSafe || !HasCharFoldingToAscii(t)) return false;
      return MatchTextClause(c, t, false);
    }
    // ASCII text folds to its lower case, which the byte comparisons apply as they go.
    if (stats.AllAscii || AsciiBytes(t)) return MatchFoldedText(c, t, Readable(col, t));
    if (!c.asciiRun.empty() && stats.FoldSafe &&
        FindFolded(t, c.asciiRun, Readable(col, t)) == std::string_view::npos)
      return false;
    if (c.rawSuffices && MatchFoldedText(c, t, Readable(col, t))) return true;
    return MatchTextClause(c, t, false);
  }
  return CompareNumber(c.op, col.NumberAt(row), c.number);
}

// Calls visit(row) for the rows of [from, to) that match a clause, ascending, until it returns
// false: through the arena search where the clause allows it, else row by row.
template <class Visit>
void EachMatch(const Criteria::Clause& c, const StoreColumn& col, uint32_t from, uint32_t to,
               uint32_t rows, Visit visit) {
  const ScanKind kind = ScanOf(c, col);
  if (kind == ScanKind::None) {
    for (uint32_t r = from; r < to; ++r)
      if (MatchRow(c, col, r) && !visit(r)) return;
    return;
  }
  ScanCandidates(c, kind, col, from, to, rows,
                 [&](uint32_t r, bool sure) { return (!sure && !MatchRow(c, col, r)) || visit(r); });
}

// A list of rows at most this many times sparser than the rows it spans is searched through the
// arena; a sparser one row by row. A search for one row stops at the first match either way; a
// selection pays for every hit of the arena search, listed or not, so it needs a denser list.
constexpr size_t kSparseSeek = 8;
constexpr size_t kSparseSelect = 2;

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

bool Criteria::Matches(const RowStore& store, uint32_t row) const {
  if (root_ < 0) return true;
  if (nodes_.size() == 1) {
    const Clause& c = clauses_.front();
    return MatchRow(c, store.Columns[static_cast<size_t>(c.column)], row);
  }
  return Eval(store, root_, row);
}

size_t Criteria::Seek(const RowStore& store, const uint32_t* rows, size_t n, size_t from,
                      bool forward) const {
  constexpr size_t kNone = SIZE_MAX;
  if (n == 0 || from >= n) {
    if (forward || n == 0) return kNone;
    from = n - 1;
  }
  auto rowAt = [rows](size_t p) { return rows ? rows[p] : static_cast<uint32_t>(p); };
  auto oneByOne = [&]() -> size_t {
    if (forward) {
      for (size_t p = from; p < n; ++p)
        if (Matches(store, rowAt(p))) return p;
    } else {
      for (size_t p = from + 1; p-- > 0;)
        if (Matches(store, rowAt(p))) return p;
    }
    return kNone;
  };
  if (nodes_.size() != 1) return oneByOne();
  const Clause& c = clauses_.front();
  const StoreColumn& col = store.Columns[static_cast<size_t>(c.column)];
  if (ScanOf(c, col) == ScanKind::None) return oneByOne();
  // The rows the search may look at, as row numbers: from the start row on, or up to it.
  const uint32_t start = rowAt(from);
  const size_t left = forward ? n - from : from + 1;
  const size_t span = forward ? store.Rows - start : start + 1;
  if (rows && left * kSparseSeek < span) return oneByOne();

  // Whether a matching row is among `rows` (its position then in `pos`); `rows` is ascending.
  size_t pos = from;
  auto listed = [&](uint32_t r) {
    if (!rows) return pos = r, true;
    const uint32_t* lo = forward ? rows + pos : rows;
    const uint32_t* hi = forward ? rows + n : rows + from + 1;
    const uint32_t* it = std::lower_bound(lo, hi, r);
    if (it == hi || *it != r) return false;
    return pos = static_cast<size_t>(it - rows), true;
  };
  const uint32_t total = store.Rows;
  if (forward) {
    size_t found = kNone;
    EachMatch(c, col, start, total, total, [&](uint32_t r) {
      if (!listed(r)) return true;
      found = pos;
      return false;
    });
    return found;
  }
  // Backward: forward searches of blocks of rows, each twice as long as the one after it, until
  // one holds a match; the last match of that block is the one.
  uint32_t hi = start + 1;
  for (uint32_t block = 4096;; block = block > UINT32_MAX / 2 ? block : block * 2) {
    const uint32_t lo = hi > block ? hi - block : 0;
    size_t found = kNone;
    EachMatch(c, col, lo, hi, total, [&](uint32_t r) {
      if (listed(r)) found = pos;
      return true;
    });
    if (found != kNone || lo == 0) return found;
    hi = lo;
  }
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

// Equality with any of a set of values of one column, in one pass over the rows. A sieve of bits
// keyed by the length and the first and last two bytes (lowered) of the values turns most ASCII
// rows away before their text is lowered and looked up.
class ValueSet {
 public:
  bool text = false;

  void Add(std::string_view folded) {
    texts_.insert(folded);
    SetBit(Key(folded.data(), folded.size(), [](unsigned char b) { return b; }));
  }
  void Add(double number) { numbers_.insert(number == 0 ? 0.0 : number); }

  bool Holds(const StoreColumn& col, uint32_t row) const {
    if (col.IsNull(row)) return false;
    if (!text) {
      const double d = col.NumberAt(row);
      return numbers_.count(d == 0 ? 0.0 : d) != 0;
    }
    const std::string_view t = col.TextAt(row);
    thread_local std::string buffer;
    if (col.Stats().AllAscii || AsciiBytes(t)) {
      if (!HasBit(Key(t.data(), t.size(), [](unsigned char b) { return AsciiLower(b); })))
        return false;
      buffer.assign(t);
      for (char& ch : buffer) ch = static_cast<char>(AsciiLower(static_cast<unsigned char>(ch)));
      return texts_.count(buffer) != 0;
    }
    return texts_.count(FoldCaseInto(t, buffer)) != 0;
  }

 private:
  template <class Lower>
  static uint32_t Key(const char* p, size_t n, Lower low) {
    auto at = [&](size_t i) { return i < n ? uint32_t{low(static_cast<unsigned char>(p[i]))} : 0u; };
    const uint32_t h = static_cast<uint32_t>(n) * 0x9E3779B1u ^ at(0) * 0x85EBCA77u ^
                       at(1) * 0xC2B2AE3Du ^ (n ? at(n - 1) : 0u) * 0x27D4EB2Fu ^
                       (n > 1 ? at(n - 2) : 0u) * 0x165667B1u;
    return (h ^ (h >> 15)) & (kSieveBits - 1);
  }
  void SetBit(uint32_t k) { sieve_[k >> 6] |= uint64_t{1} << (k & 63); }
  bool HasBit(uint32_t k) const { return (sieve_[k >> 6] >> (k & 63)) & 1u; }

  static constexpr uint32_t kSieveBits = 1u << 16;
  std::vector<uint64_t> sieve_ = std::vector<uint64_t>(kSieveBits / 64, 0);
  std::unordered_set<std::string_view> texts_;  // folded
  std::unordered_set<double> numbers_;
};

}  // namespace

// Cheaper operands of an AND run first: each one looks only at the rows the ones before it kept,
// so an arena search that keeps few rows spares the others most of their work.
int Criteria::CostRank(const RowStore& store, int32_t node) const {
  const Node& nd = nodes_[static_cast<size_t>(node)];
  if (nd.kind != Node::Leaf) return 3;
  const Clause& c = clauses_[static_cast<size_t>(nd.clause)];
  const StoreColumn& col = store.Columns[static_cast<size_t>(c.column)];
  if (ScanOf(c, col) != ScanKind::None) return 0;
  return c.text ? 2 : 1;
}

void Criteria::SelectLeaf(const RowStore& store, const Clause& c, const uint32_t* in, size_t n,
                          std::vector<uint32_t>& out) const {
  const StoreColumn& col = store.Columns[static_cast<size_t>(c.column)];
  const uint32_t total = store.Rows;
  if (!in) {
    if (ScanOf(c, col) == ScanKind::None)
      SelectClause(
          c, col, n, [](size_t k) { return static_cast<uint32_t>(k); }, out);
    else
      EachMatch(c, col, 0, total, total, [&out](uint32_t r) {
        out.push_back(r);
        return true;
      });
    return;
  }
  if (n == 0) return;
  // A list dense in the rows it spans: the arena search over that span, keeping the listed rows.
  const size_t span = static_cast<size_t>(in[n - 1]) - in[0] + 1;
  if (ScanOf(c, col) != ScanKind::None && n * kSparseSelect >= span) {
    size_t k = 0;
    EachMatch(c, col, in[0], in[n - 1] + 1, total, [&](uint32_t r) {
      while (k < n && in[k] < r) ++k;
      if (k == n) return false;
      if (in[k] == r) out.push_back(r);
      return true;
    });
    return;
  }
  SelectClause(
      c, col, n, [in](size_t k) { return in[k]; }, out);
}

void Criteria::SelectOr(const RowStore& store, const Node& nd, const uint32_t* in, size_t n,
                        std::vector<uint32_t>& out) const {
  // Equalities on one column are answered together, in one pass with a set of their values.
  auto equality = [&](int32_t child) -> const Clause* {
    const Node& ch = nodes_[static_cast<size_t>(child)];
    if (ch.kind != Node::Leaf) return nullptr;
    const Clause* c = &clauses_[static_cast<size_t>(ch.clause)];
    return c->op == Op::Eq && !c->nullValue ? c : nullptr;
  };
  std::unordered_map<int32_t, uint32_t> perColumn;
  for (uint32_t k = 0; k < nd.count; ++k)
    if (const Clause* c = equality(children_[nd.first + k])) ++perColumn[c->column];
  std::vector<int32_t> others;
  std::vector<std::pair<int32_t, ValueSet>> sets;  // column, values
  for (uint32_t k = 0; k < nd.count; ++k) {
    const int32_t child = children_[nd.first + k];
    const Clause* c = equality(child);
    if (!c || perColumn[c->column] < 2) {
      others.push_back(child);
      continue;
    }
    auto it = std::find_if(sets.begin(), sets.end(),
                           [c](const auto& s) { return s.first == c->column; });
    if (it == sets.end()) {
      sets.emplace_back(c->column, ValueSet{});
      it = sets.end() - 1;
      it->second.text = c->text;
    }
    if (c->text)
      it->second.Add(std::string_view(c->folded));
    else
      it->second.Add(c->number);
  }
  std::vector<uint32_t> acc, part, merged;
  auto add = [&] {
    merged.clear();
    std::set_union(acc.begin(), acc.end(), part.begin(), part.end(), std::back_inserter(merged));
    acc.swap(merged);
  };
  for (const auto& [column, values] : sets) {
    const StoreColumn& col = store.Columns[static_cast<size_t>(column)];
    part.clear();
    for (size_t k = 0; k < n; ++k) {
      const uint32_t r = in ? in[k] : static_cast<uint32_t>(k);
      if (values.Holds(col, r)) part.push_back(r);
    }
    add();
  }
  for (int32_t child : others) {
    part.clear();
    SelectNode(store, child, in, n, part);
    add();
  }
  out.insert(out.end(), acc.begin(), acc.end());
}

void Criteria::SelectNode(const RowStore& store, int32_t node, const uint32_t* in, size_t n,
                          std::vector<uint32_t>& out) const {
  const Node& nd = nodes_[static_cast<size_t>(node)];
  switch (nd.kind) {
    case Node::Leaf:
      SelectLeaf(store, clauses_[static_cast<size_t>(nd.clause)], in, n, out);
      return;
    case Node::And: {
      std::vector<int32_t> order(children_.begin() + nd.first,
                                 children_.begin() + nd.first + nd.count);
      std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        return CostRank(store, a) < CostRank(store, b);
      });
      std::vector<uint32_t> kept, next;
      SelectNode(store, order.front(), in, n, kept);
      for (size_t k = 1; k < order.size() && !kept.empty(); ++k) {
        next.clear();
        SelectNode(store, order[k], kept.data(), kept.size(), next);
        kept.swap(next);
      }
      out.insert(out.end(), kept.begin(), kept.end());
      return;
    }
    case Node::Or:
      SelectOr(store, nd, in, n, out);
      return;
  }
}

std::string_view Criteria::LeftOfAnd(std::string_view text) const {
  if (leftEnd_ == std::string_view::npos || leftEnd_ > text.size()) return {};
  return text.substr(0, leftEnd_);
}

std::vector<uint32_t> Criteria::SelectRight(const RowStore& store,
                                            const std::vector<uint32_t>& in) const {
  std::vector<uint32_t> out;
  // The selections take a null list for every row, and an empty vector's data may be null.
  if (in.empty()) return out;
  const Node& root = nodes_[static_cast<size_t>(root_)];
  SelectNode(store, children_[root.first + root.count - 1], in.data(), in.size(), out);
  return out;
}

std::vector<uint32_t> Criteria::Select(const RowStore& store,
                                       const std::vector<uint32_t>* in) const {
  std::vector<uint32_t> out;
  if (in && in->empty()) return out;  // see SelectRight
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
