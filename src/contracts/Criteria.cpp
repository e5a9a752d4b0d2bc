#include "contracts/Criteria.h"


#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lum {
namespace {

[[noreturn]] void BadCriteria(std::string detail) {
  Raise(err::BadArguments, StandardDescription(err::BadArguments) + " (" + detail + ")");
}

inline unsigned char Low(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

// ---------------------------------------------------------------------------------------------
// Folding of non-ASCII row text into a per-thread buffer that only ever grows.

std::string_view FoldIntoBuffer(std::string_view s) {
  thread_local std::string buffer;
  std::string_view folded;
  // Text that is not valid UTF-8 is compared as the bytes it is.
  return FoldCaseInto(s, buffer, folded) ? folded : s;
}

// ---------------------------------------------------------------------------------------------
// Comparisons of row text (lowered byte by byte) with folded values.

bool EqualLow(const char* t, const char* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (Low(static_cast<unsigned char>(t[i])) != static_cast<unsigned char>(p[i])) return false;
  return true;
}

int CompareLow(std::string_view t, std::string_view p) {
  const size_t n = std::min(t.size(), p.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char a = Low(static_cast<unsigned char>(t[i]));
    const unsigned char b = static_cast<unsigned char>(p[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return t.size() < p.size() ? -1 : (t.size() > p.size() ? 1 : 0);
}

size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;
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
        ti += std::min(Utf8Length(static_cast<unsigned char>(t[ti])), t.size() - ti);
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
    starText += Utf8Length(static_cast<unsigned char>(t[starText]));
    if (starText > t.size()) return false;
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
      if (col.AllAscii || !HasCharFoldingToAscii(t)) return false;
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

// ---------------------------------------------------------------------------------------------
// Literal values.

bool ParseNumberLiteral(std::string_view t, double& out) {
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return false;
  auto r = std::from_chars(t.data(), t.data() + t.size(), out);
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// A #date# literal: year-month-day or month/day/year, with an optional time (h:mm[:ss] [AM|PM]).
Date ParseDateLiteral(std::string_view t) {
  t = Trim(t);
  int32_t parts[6] = {0, 0, 0, 0, 0, 0};
  size_t i = 0;
  auto number = [&](int32_t& v) {
    const size_t start = i;
    v = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9' && i - start < 9) v = v * 10 + (t[i++] - '0');
    return i > start;
  };
  auto expect = [&](char ch) {
    if (i < t.size() && t[i] == ch) {
      ++i;
      return true;
    }
    return false;
  };
  int32_t a, b, c;
  if (!number(a)) BadCriteria("bad date literal");
  const char sep = i < t.size() ? t[i] : '\0';
  if ((sep != '-' && sep != '/') || !expect(sep) || !number(b) || !expect(sep) || !number(c))
    BadCriteria("bad date literal");
  if (sep == '-') {  // year-month-day
    parts[0] = a, parts[1] = b, parts[2] = c;
  } else {  // month/day/year
    parts[0] = c, parts[1] = a, parts[2] = b;
  }
  while (i < t.size() && (t[i] == ' ' || t[i] == 'T')) ++i;
  if (i < t.size()) {
    if (!number(parts[3]) || !expect(':') || !number(parts[4])) BadCriteria("bad date literal");
    if (expect(':') && !number(parts[5])) BadCriteria("bad date literal");
    while (i < t.size() && t[i] == ' ') ++i;
    std::string_view rest = t.substr(i);
    if (EqualsNoCase(rest, "PM")) {
      if (parts[3] < 12) parts[3] += 12;
    } else if (EqualsNoCase(rest, "AM")) {
      if (parts[3] == 12) parts[3] = 0;
    } else if (!rest.empty()) {
      BadCriteria("bad date literal");
    }
  }
  if (!Date::Valid(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]))
    BadCriteria("bad date literal");
  return Date::FromParts(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

size_t FindFolded(std::string_view hay, std::string_view needle, size_t readable) {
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

bool MatchTextClause(const Criteria::Clause& c, std::string_view text, bool ascii) {
  if (ascii) return MatchFoldedText(c, text, text.size());
  const std::string_view folded = FoldIntoBuffer(text);
  return MatchFoldedText(c, folded, folded.size());
}

// ---------------------------------------------------------------------------------------------
// The parser.

class CriteriaParser {
 public:
  CriteriaParser(std::string_view text, const RowStore& store, Criteria& out)
      : t_(text), store_(store), out_(out) {}

  void Run() {
    Skip();
    if (i_ >= t_.size()) return;
    out_.root_ = Or();
    Skip();
    if (i_ < t_.size()) BadCriteria("unexpected text after the criteria");
    if (out_.nodes_[static_cast<size_t>(out_.root_)].kind != Criteria::Node::And)
      out_.leftEnd_ = std::string_view::npos;
  }

 private:
  void Skip() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\r' || t_[i_] == '\n'))
      ++i_;
  }
  static bool WordChar(unsigned char c) {
    return c == '_' || c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
           (c >= 'a' && c <= 'z');
  }
  // Reads a keyword (AND, OR, LIKE) when it stands next, as a whole word.
  bool Keyword(std::string_view kw) {
    Skip();
    if (t_.size() - i_ < kw.size() || !EqualsNoCase(t_.substr(i_, kw.size()), kw)) return false;
    if (i_ + kw.size() < t_.size() && WordChar(static_cast<unsigned char>(t_[i_ + kw.size()])))
      return false;
    i_ += kw.size();
    return true;
  }

  int32_t Add(Criteria::Node n) {
    out_.nodes_.push_back(n);
    return static_cast<int32_t>(out_.nodes_.size() - 1);
  }

  int32_t Or() {
    int32_t left = And();
    while (Keyword("OR")) left = Add({Criteria::Node::Or, left, And(), -1});
    return left;
  }
  int32_t And() {
    int32_t left = Factor();
    for (;;) {
      const size_t before = i_;
      if (!Keyword("AND")) break;
      // Outside parentheses the last AND read joins everything before it (AND binds left).
      if (depth_ == 0) out_.leftEnd_ = before;
      left = Add({Criteria::Node::And, left, Factor(), -1});
    }
    return left;
  }
  int32_t Factor() {
    Skip();
    if (i_ < t_.size() && t_[i_] == '(') {
      if (++depth_ > 200) BadCriteria("too many parentheses");
      ++i_;
      const int32_t inner = Or();
      Skip();
      if (i_ >= t_.size() || t_[i_] != ')') BadCriteria("a parenthesis is not closed");
      ++i_;
      --depth_;
      return inner;
    }
    out_.clauses_.push_back(ParseClause());
    return Add({Criteria::Node::Leaf, -1, -1, static_cast<int32_t>(out_.clauses_.size() - 1)});
  }

  std::string ColumnName() {
    Skip();
    if (i_ >= t_.size()) BadCriteria("a column name is missing");
    if (t_[i_] == '[') {
      const size_t close = t_.find(']', i_ + 1);
      if (close == std::string_view::npos) BadCriteria("a column name is not closed");
      std::string name(t_.substr(i_ + 1, close - i_ - 1));
      i_ = close + 1;
      return name;
    }
    const size_t start = i_;
    while (i_ < t_.size() && WordChar(static_cast<unsigned char>(t_[i_]))) ++i_;
    if (i_ == start) BadCriteria("a column name is missing");
    return std::string(t_.substr(start, i_ - start));
  }

  Criteria::Op Operator() {
    Skip();
    if (Keyword("LIKE")) return Criteria::Op::Like;
    auto next = [&](char c) { return i_ < t_.size() && t_[i_] == c; };
    if (next('=')) return ++i_, Criteria::Op::Eq;
    if (next('<')) {
      ++i_;
      if (next('>')) return ++i_, Criteria::Op::Ne;
      if (next('=')) return ++i_, Criteria::Op::Le;
      return Criteria::Op::Lt;
    }
    if (next('>')) {
      ++i_;
      if (next('=')) return ++i_, Criteria::Op::Ge;
      return Criteria::Op::Gt;
    }
    BadCriteria("an operator is missing");
  }

  enum class Lit { Text, Date, Number, Word };

  Lit Literal(std::string& value) {
    Skip();
    if (i_ >= t_.size()) BadCriteria("a value is missing");
    const char q = t_[i_];
    if (q == '\'') {
      ++i_;
      for (;;) {
        if (i_ >= t_.size()) BadCriteria("a text value is not closed");
        if (t_[i_] == '\'') {
          if (i_ + 1 < t_.size() && t_[i_ + 1] == '\'') {
            value += '\'';
            i_ += 2;
            continue;
          }
          ++i_;
          return Lit::Text;
        }
        value += t_[i_++];
      }
    }
    if (q == '#') {
      const size_t close = t_.find('#', i_ + 1);
      if (close == std::string_view::npos) BadCriteria("a date value is not closed");
      value = std::string(t_.substr(i_ + 1, close - i_ - 1));
      i_ = close + 1;
      return Lit::Date;
    }
    const size_t start = i_;
    if (q == '-' || q == '+' || q == '.' || (q >= '0' && q <= '9')) {
      ++i_;
      while (i_ < t_.size()) {
        const char c = t_[i_];
        const bool sign = (c == '-' || c == '+') && (t_[i_ - 1] == 'e' || t_[i_ - 1] == 'E');
        if ((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || sign)
          ++i_;
        else
          break;
      }
      value = std::string(t_.substr(start, i_ - start));
      return Lit::Number;
    }
    while (i_ < t_.size() && WordChar(static_cast<unsigned char>(t_[i_]))) ++i_;
    if (i_ == start) BadCriteria("a value is missing");
    value = std::string(t_.substr(start, i_ - start));
    return Lit::Word;
  }

  Criteria::Clause ParseClause() {
    Criteria::Clause c;
    const std::string name = ColumnName();
    c.column = store_.IndexOf(name);
    if (c.column < 0)
      Raise(err::ItemNotFound, StandardDescription(err::ItemNotFound) + " (" + name + ")");
    c.op = Operator();
    std::string value;
    const Lit kind = Literal(value);
    const StoreColumn& col = store_.Columns[static_cast<size_t>(c.column)];

    if (kind == Lit::Word && EqualsNoCase(value, "NULL")) {
      if (c.op != Criteria::Op::Eq && c.op != Criteria::Op::Ne)
        BadCriteria("NULL is compared with = or <> only");
      c.nullValue = true;
      return c;
    }
    if (col.Kind == StoreKind::Binary) BadCriteria("binary columns cannot be compared");

    if (col.Kind == StoreKind::Text) {
      if (kind == Lit::Word) BadCriteria("a text value must be quoted");
      c.text = true;
      if (c.op == Criteria::Op::Like)
        CompileLike(c, value);
      else
        c.folded = FoldCase(value);
      using Shape = Criteria::Clause::Shape;
      if (c.op == Criteria::Op::Eq || (c.op == Criteria::Op::Like && c.shape != Shape::General)) {
        c.rawSuffices = true;
        c.asciiFast = IsAscii(c.folded);
        for (const auto& g : c.segments) c.asciiFast = c.asciiFast && IsAscii(g);
      }
      if (!c.asciiFast && (c.op == Criteria::Op::Eq || c.op == Criteria::Op::Like)) {
        if (c.op == Criteria::Op::Eq) c.asciiRun = LongestAsciiRun(c.folded);
        for (const auto& pc : c.pieces) {
          if (pc.kind != Criteria::Piece::Literal) continue;
          std::string run = LongestAsciiRun(pc.text);
          if (run.size() > c.asciiRun.size()) c.asciiRun = std::move(run);
        }
      }
      return c;
    }

    if (c.op == Criteria::Op::Like) BadCriteria("LIKE applies to text columns only");
    c.number = NumberOf(col, kind, value);
    return c;
  }

  // The longest run of ASCII bytes in `s`.
  static std::string LongestAsciiRun(std::string_view s) {
    size_t best = 0, bestAt = 0;
    for (size_t i = 0; i < s.size();) {
      size_t j = i;
      while (j < s.size() && static_cast<unsigned char>(s[j]) < 0x80) ++j;
      if (j - i > best) best = j - i, bestAt = i;
      i = j + 1;
    }
    return std::string(s.substr(bestAt, best));
  }

  static double NumberOf(const StoreColumn& col, Lit kind, const std::string& value) {
    try {
      if (col.Kind == StoreKind::Date) {
        if (kind == Lit::Date) return ParseDateLiteral(value).Serial();
        if (kind == Lit::Text) return ParseDate(value).Serial();
      }
      if (col.Kind == StoreKind::Boolean && (kind == Lit::Word || kind == Lit::Text))
        return ParseBoolean(value) ? -1.0 : 0.0;
      double d;
      if (kind == Lit::Number && ParseNumberLiteral(value, d)) return d;
      if (kind == Lit::Text) return ParseNumber(value);
      if (kind == Lit::Date) return ParseDateLiteral(value).Serial();
    } catch (const Failure&) {
    }
    BadCriteria("the value " + value + " does not suit column " + col.Info.Name);
  }

  static void CompileLike(Criteria::Clause& c, const std::string& pattern) {
    using Piece = Criteria::Piece;
    std::string literal;
    auto flush = [&] {
      if (!literal.empty()) c.pieces.push_back({Piece::Literal, FoldCase(literal)});
      literal.clear();
    };
    bool one = false;
    for (char ch : pattern) {
      if (ch == '%' || ch == '*') {
        flush();
        if (c.pieces.empty() || c.pieces.back().kind != Piece::AnyRun)
          c.pieces.push_back({Piece::AnyRun, {}});
      } else if (ch == '_') {
        flush();
        c.pieces.push_back({Piece::OneChar, {}});
        one = true;
      } else {
        literal += ch;
      }
    }
    flush();
    using Shape = Criteria::Clause::Shape;
    if (one) {
      c.shape = Shape::General;
      return;
    }
    const auto& p = c.pieces;
    c.anchoredStart = p.empty() || p.front().kind == Piece::Literal;
    c.anchoredEnd = p.empty() || p.back().kind == Piece::Literal;
    for (const auto& pc : p)
      if (pc.kind == Piece::Literal) c.segments.push_back(pc.text);
    if (c.segments.empty()) {
      // "" matches only the empty text; "%" matches any text.
      c.shape = p.empty() ? Shape::Exact : Shape::Prefix;
      return;
    }
    if (c.segments.size() == 1) {
      c.folded = c.segments.front();
      c.shape = c.anchoredStart ? (c.anchoredEnd ? Shape::Exact : Shape::Prefix)
                                : (c.anchoredEnd ? Shape::Suffix : Shape::Contains);
      return;
    }
    c.shape = Shape::Segments;
  }

  std::string_view t_;
  const RowStore& store_;
  Criteria& out_;
  size_t i_ = 0;
  int depth_ = 0;
};

Criteria Criteria::Parse(std::string_view text, const RowStore& store) {
  Criteria c;
  CriteriaParser(text, store, c).Run();
  return c;
}

bool Criteria::Eval(const RowStore& store, int32_t node, uint32_t row) const {
  const Node& n = nodes_[static_cast<size_t>(node)];
  switch (n.kind) {
    case Node::Leaf: {
      const Clause& c = clauses_[static_cast<size_t>(n.clause)];
      return MatchRow(c, store.Columns[static_cast<size_t>(c.column)], row);
    }
    case Node::And:
      return Eval(store, n.left, row) && Eval(store, n.right, row);
    case Node::Or:
      return Eval(store, n.left, row) || Eval(store, n.right, row);
  }
  return false;
}

namespace {

// A "contains" clause on a column whose texts lie in row order can search the whole arena at
// once instead of text by text: a hit is mapped back to its row and kept when it lies inside that
// row's text.
bool ArenaScannable(const Criteria::Clause& c, const StoreColumn& col) {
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
bool RunScannable(const Criteria::Clause& c, const StoreColumn& col) {
  return c.text && !c.nullValue && !c.asciiRun.empty() && col.Ordered && col.FoldSafe;
}

}  // namespace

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
      std::vector<uint32_t> left;
      SelectNode(store, nd.left, in, n, left);
      SelectNode(store, nd.right, left.data(), left.size(), out);
      return;
    }
    case Node::Or: {
      // Rows come in ascending order; the union of both sides keeps that order.
      std::vector<uint32_t> left, right;
      SelectNode(store, nd.left, in, n, left);
      SelectNode(store, nd.right, in, n, right);
      out.reserve(out.size() + left.size() + right.size());
      std::set_union(left.begin(), left.end(), right.begin(), right.end(), std::back_inserter(out));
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
  SelectNode(store, nodes_[static_cast<size_t>(root_)].right, in.data(), in.size(), out);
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
