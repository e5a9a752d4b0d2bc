#pragma once
// Criteria of Filter and Find: clauses `column operator value` (= <> < > <= >= LIKE) joined by
// AND/OR with parentheses. Values are 'text' ('' for a quote), #date#, bare numbers, True/False
// or NULL. LIKE takes % or * for any run of characters and _ for one character. Text compares
// without regard to letter case (simple case folding, lumapp/base/Text.h). Chains of AND and OR
// may be of any length; parentheses nest at most kMaxDepth deep (deeper fails with 3001), so
// neither parsing nor matching ever exhausts the stack.
//
// A criteria text is parsed once against the columns of a store; matching a row then costs no
// allocation: ASCII text is compared byte by byte with on-the-fly lowering, other text is folded
// into a reused per-thread buffer.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "contracts/recordset/RowStore.h"

namespace lum {

class Criteria {
 public:
  static constexpr int kMaxDepth = 200;

  // Fails with 3001 for bad syntax or a value that does not suit its column, 3265 for an unknown
  // column. Blank text gives criteria that match every row.
  static Criteria Parse(std::string_view text, const RowStore& store);

  bool MatchesAll() const { return root_ < 0; }
  bool SingleClause() const { return clauses_.size() == 1; }

  bool Matches(const RowStore& store, uint32_t row) const;
  // The rows of `in` (every row of the store when `in` is null) that match, in their order.
  std::vector<uint32_t> Select(const RowStore& store, const std::vector<uint32_t>* in) const;

  // When the whole criteria is `left AND right` (AND outermost, `right` its last operand, `left`
  // as written, possibly itself joined by AND), the text of `left`; else empty. The rows matching the criteria are
  // then the rows matching `left` that match `right`: see SelectRight.
  std::string_view LeftOfAnd(std::string_view text) const;
  // The rows of `in` that match `right` of the outermost AND (LeftOfAnd is not empty).
  std::vector<uint32_t> SelectRight(const RowStore& store, const std::vector<uint32_t>& in) const;

  enum class Op : uint8_t { Eq, Ne, Lt, Gt, Le, Ge, Like };

  // One byte of an anchor: the bytes allowed there, as up to four tests; a byte b passes a test
  // when (b | orBits) == value.
  struct ByteTest {
    uint8_t n = 0;
    uint8_t orBits[4] = {}, value[4] = {};
    bool Passes(uint8_t b) const {
      for (uint8_t k = 0; k < n; ++k)
        if (static_cast<uint8_t>(b | orBits[k]) == value[k]) return true;
      return false;
    }
  };
  // Raw bytes that every row matching a clause holds: a run of characters of one of the clause's
  // literals whose case variants (every character folding to the same one) are all of one length,
  // byte by byte. A search of the column's arena for them finds every row that may match.
  struct Anchor {
    std::vector<ByteTest> bytes;      // empty: the clause has none
    uint8_t first = 0, second = 0;    // the two bytes tested a block at a time
    bool foldSafeOnly = false;        // leaves out the long s and the Kelvin sign (FoldSafe columns)
    // The anchor is a whole literal and its tests pass exactly the literal's case variants (on a
    // FoldSafe column when foldSafeOnly): a place where they pass holds a variant of the literal,
    // a run of whole characters whose folding is the literal.
    bool whole = false;
  };

  // One piece of a LIKE pattern.
  struct Piece {
    enum Kind : uint8_t { Literal, AnyRun, OneChar } kind;
    std::string text;  // folded; Literal only
  };

  struct Clause {
    int32_t column = -1;
    Op op = Op::Eq;
    bool nullValue = false;  // compared with NULL: = matches Null rows, <> the others
    bool text = false;       // a text comparison (else by number)
    std::string folded;      // text value, folded
    double number = 0;
    // LIKE: the pattern's shape decides the matcher.
    enum class Shape : uint8_t { Exact, Prefix, Suffix, Contains, Segments, General } shape{};
    std::vector<Piece> pieces;
    std::vector<std::string> segments;  // Segments: literal runs between %, in order
    bool anchoredStart = false, anchoredEnd = false;
    // The folded value is ASCII and a raw match implies a folded one (LIKE without _, or =):
    // non-ASCII rows need folding only when they hold a character that folds to ASCII.
    bool asciiFast = false;
    // LIKE and = whose folded value holds non-ASCII bytes: the longest ASCII run of one of its
    // literal pieces. On a column where no character folds to ASCII, a row's folding holds that
    // run only where the row's own bytes do (letter case aside), so rows without it need no
    // folding.
    std::string asciiRun;
    // = and LIKE without _: the row's own bytes holding the value (ASCII letters in any case)
    // mean that its folding does too, since the value is folded and folding a folded text
    // changes nothing.
    bool rawSuffices = false;
    Anchor anchor;  // = and LIKE on text
  };

  // Searches: the position among `rows` (every row of the store when null, n = store.Rows) of the
  // first row from position `from` on (forward) or the last one up to `from` (backward) that
  // matches, or SIZE_MAX. Criteria of one clause search the column's text store at once where
  // the clause allows it; others test row by row.
  size_t Seek(const RowStore& store, const uint32_t* rows, size_t n, size_t from,
              bool forward) const;

 private:
  struct Node {
    enum Kind : uint8_t { Leaf, And, Or } kind;
    int32_t clause = -1;           // Leaf
    uint32_t first = 0, count = 0;  // And/Or: operands children_[first .. first + count)
  };
  friend class CriteriaParser;

  bool Eval(const RowStore& store, int32_t node, uint32_t row) const;
  void SelectNode(const RowStore& store, int32_t node, const uint32_t* in, size_t n,
                  std::vector<uint32_t>& out) const;
  void SelectLeaf(const RowStore& store, const Clause& c, const uint32_t* in, size_t n,
                  std::vector<uint32_t>& out) const;
  void SelectOr(const RowStore& store, const Node& nd, const uint32_t* in, size_t n,
                std::vector<uint32_t>& out) const;
  int CostRank(const RowStore& store, int32_t node) const;

  std::vector<Node> nodes_;
  std::vector<int32_t> children_;
  std::vector<Clause> clauses_;
  int32_t root_ = -1;
  size_t leftEnd_ = std::string_view::npos;  // where the outermost AND's left side ends
};

// Whether `text` (raw column bytes) satisfies a text clause. Exposed for tests.
bool MatchTextClause(const Criteria::Clause& c, std::string_view text, bool ascii);

// Position of `needle` (folded, lower-case) in `hay` comparing ASCII letters without regard to
// case, or npos. `readable` is how many bytes from hay may be read (>= hay.size()); reading up to
// 32 bytes past the text lets the scan run in whole blocks.
size_t FindFolded(std::string_view hay, std::string_view needle, size_t readable);

// The anchor of folded literals (the longest one found in any of them) for a column that is
// FoldSafe or not. Literals that are not valid UTF-8 give none.
Criteria::Anchor MakeAnchor(const std::vector<std::string_view>& literals, bool foldSafe);
// Position of the first place in `hay` where every byte of the anchor passes, or npos; `readable`
// as for FindFolded (up to 32 bytes past the text plus the anchor's length).
size_t FindAnchor(std::string_view hay, const Criteria::Anchor& a, size_t readable);

}  // namespace lum
