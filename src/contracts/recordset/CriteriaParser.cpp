// The parser of criteria texts: clauses, AND/OR and parentheses, and the literal values.
#include <string>
#include <vector>

#include "contracts/recordset/Criteria.h"
#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"

namespace lum {
namespace {

// Raises every syntax error of this parser as BadArguments. Being noreturn, it lets functions such
// as Operator and NumberOf end in a call to it without returning a value.
[[noreturn]] void BadCriteria(std::string_view detail) { RaiseWith(err::BadArguments, detail); }

// ---------------------------------------------------------------------------------------------
// Literal values.

// A #date# literal: year-month-day or month/day/year, with an optional time (h:mm[:ss] [AM|PM]).
Date ParseDateLiteral(std::string_view t) {
  // Trimming first means that whatever still follows the date must be a time.
  t = Trim(t);
  int32_t parts[6] = {0, 0, 0, 0, 0, 0};
  size_t i = 0;
  // Stops after nine digits, so v stays at 999999999 or less and cannot overflow int32_t. A tenth
  // digit is left unread and fails the next check.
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
  // The separator found first must also stand in second place, so 2024-3/14 is refused.
  const char sep = i < t.size() ? t[i] : '\0';
  if ((sep != '-' && sep != '/') || !expect(sep) || !number(b) || !expect(sep) || !number(c))
    BadCriteria("bad date literal");
  if (sep == '-') {  // year-month-day
    parts[0] = a, parts[1] = b, parts[2] = c;
  } else {  // month/day/year
    // 3/14/2024 gives the parts 2024, 3, 14. The year is taken as written, with no century added
    // to a short one.
    parts[0] = c, parts[1] = a, parts[2] = b;
  }
  while (i < t.size() && (t[i] == ' ' || t[i] == 'T')) ++i;
  if (i < t.size()) {
    if (!number(parts[3]) || !expect(':') || !number(parts[4])) BadCriteria("bad date literal");
    // Seconds are optional, but once the second colon is read digits must follow: 10:30 passes and
    // 10:30: does not.
    if (expect(':') && !number(parts[5])) BadCriteria("bad date literal");
    while (i < t.size() && t[i] == ' ') ++i;
    std::string_view rest = t.substr(i);
    if (EqualsNoCase(rest, "PM")) {
      // 1 PM becomes 13, while 12 PM stays 12, which is noon.
      if (parts[3] < 12) parts[3] += 12;
    } else if (EqualsNoCase(rest, "AM")) {
      // 12 AM is midnight, hour 0; the other morning hours stay as they are.
      if (parts[3] == 12) parts[3] = 0;
    } else if (!rest.empty()) {
      BadCriteria("bad date literal");
    }
  }
  // The steps above check only digits and separators, so a month of 13 gets this far and has to be
  // stopped before FromParts.
  if (!Date::Valid(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]))
    BadCriteria("bad date literal");
  return Date::FromParts(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The parser.

class CriteriaParser {
 public:
  CriteriaParser(std::string_view text, const RowStore& store, Criteria& out)
      : t_(text), store_(store), out_(out) {}

  // Blank text returns early and leaves the Criteria as it was constructed, with no nodes.
  // Otherwise Or must use up the whole text; a leftover such as a stray closing parenthesis is an
  // error.
  void Run() {
    Skip();
    if (i_ >= t_.size()) return;
    out_.root_ = Or();
    Skip();
    if (i_ < t_.size()) BadCriteria("unexpected text after the criteria");
    // In "a=1 AND b=2 OR c=3" And records a leftEnd_ before the OR is seen. The root is then an
    // Or, so the text before that AND is not a condition on the whole and the mark is dropped.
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
    // The blanks stay skipped even when the keyword is not there; callers that need the earlier
    // position, as And does, save it first.
    Skip();
    if (t_.size() - i_ < kw.size() || !EqualsNoCase(t_.substr(i_, kw.size()), kw)) return false;
    // Without this test a word such as ORDER would be read as OR. A parenthesis or quote may
    // follow directly, as in AND(.
    if (i_ + kw.size() < t_.size() && WordChar(static_cast<unsigned char>(t_[i_ + kw.size()])))
      return false;
    i_ += kw.size();
    return true;
  }

  // Nodes refer to each other by index, which stays valid when the vector grows. Children are
  // added before their parent.
  int32_t Add(Criteria::Node n) {
    out_.nodes_.push_back(n);
    return static_cast<int32_t>(out_.nodes_.size() - 1);
  }

  // A run of operands joined by one operator is one node with all of them as children, so that
  // however long the run, evaluating it needs no deeper recursion than the parentheses.
  int32_t Join(Criteria::Node::Kind kind, const std::vector<int32_t>& parts) {
    // A single operand needs no node of its own, so parentheses around one clause leave no trace
    // in the tree.
    if (parts.size() == 1) return parts.front();
    // Children are appended only after all operands are parsed. Nested runs have written theirs by
    // then, so each node's children lie side by side from first on.
    const auto first = static_cast<uint32_t>(out_.children_.size());
    out_.children_.insert(out_.children_.end(), parts.begin(), parts.end());
    return Add({kind, -1, first, static_cast<uint32_t>(parts.size())});
  }
  // Or takes its operands from And, so AND binds tighter: "a=1 OR b=2 AND c=3" becomes Or(a,
  // And(b, c)).
  int32_t Or() {
    std::vector<int32_t> parts{And()};
    while (Keyword("OR")) parts.push_back(And());
    return Join(Criteria::Node::Or, parts);
  }
  int32_t And() {
    std::vector<int32_t> parts{Factor()};
    for (;;) {
      // Taken before Keyword skips blanks, so the text up to here ends right after the previous
      // operand.
      const size_t before = i_;
      if (!Keyword("AND")) break;
      // Outside parentheses the last AND read joins everything before it with what follows.
      if (depth_ == 0) out_.leftEnd_ = before;
      parts.push_back(Factor());
    }
    return Join(Criteria::Node::And, parts);
  }
  int32_t Factor() {
    Skip();
    if (i_ < t_.size() && t_[i_] == '(') {
      // Each parenthesis recurses through Or, And and Factor, so this limit also bounds the stack
      // used in parsing.
      if (++depth_ > Criteria::kMaxDepth) BadCriteria("too many parentheses");
      ++i_;
      const int32_t inner = Or();
      Skip();
      if (i_ >= t_.size() || t_[i_] != ')') BadCriteria("a parenthesis is not closed");
      ++i_;
      // Back to the outer level before returning, so that And recognises a following AND as
      // standing outside parentheses.
      --depth_;
      return inner;
    }
    out_.clauses_.push_back(ParseClause());
    return Add({Criteria::Node::Leaf, static_cast<int32_t>(out_.clauses_.size() - 1), 0, 0});
  }

  std::string ColumnName() {
    Skip();
    if (i_ >= t_.size()) BadCriteria("a column name is missing");
    // In brackets a name may hold blanks and punctuation, but no closing bracket, since the first
    // one ends it. Without brackets it ends at the first byte that is not a WordChar.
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
    // The longer operators are tried before Lt is settled on. The two characters must touch: "< ="
    // reads as Lt and then fails for want of a value.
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

  // Appends to value for quoted text, so value must come in empty. Only the form of the literal is
  // decided here; whether it suits the column is left to ParseClause and NumberOf.
  Lit Literal(std::string& value) {
    Skip();
    if (i_ >= t_.size()) BadCriteria("a value is missing");
    const char q = t_[i_];
    if (q == '\'') {
      ++i_;
      for (;;) {
        if (i_ >= t_.size()) BadCriteria("a text value is not closed");
        if (t_[i_] == '\'') {
          // A doubled quote stands for one quote: 'it''s' gives it's.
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
        // A sign belongs to the number only right after an exponent letter: 1e-5 is read whole,
        // 1-5 stops after the 1. Looking back one byte is in range because the first character is
        // already consumed.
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
    if (c.column < 0) RaiseWith(err::ItemNotFound, name);
    c.op = Operator();
    std::string value;
    const Lit kind = Literal(value);
    const StoreColumn& col = store_.Columns[static_cast<size_t>(c.column)];

    // Only the bare word means null; 'NULL' in quotes is ordinary text. This comes before the
    // check on binary columns, so those can still be tested for null.
    if (kind == Lit::Word && EqualsNoCase(value, "NULL")) {
      if (c.op != Criteria::Op::Eq && c.op != Criteria::Op::Ne)
        BadCriteria("NULL is compared with = or <> only");
      c.nullValue = true;
      return c;
    }
    if (col.Kind == StoreKind::Binary) BadCriteria("binary columns cannot be compared");

    if (col.Kind == StoreKind::Text) {
      // Only bare words are refused. A number or date literal is compared as its text, so 5 acts
      // like '5'.
      if (kind == Lit::Word) BadCriteria("a text value must be quoted");
      c.text = true;
      if (c.op == Criteria::Op::Like)
        CompileLike(c, value);
      else
        c.folded = FoldCase(value);
      using Shape = Criteria::Clause::Shape;
      if (c.op == Criteria::Op::Eq || (c.op == Criteria::Op::Like && c.shape != Shape::General)) {
        c.rawSuffices = true;
        // Equality keeps its text in folded and a pattern of several parts keeps them in segments,
        // so both must be ASCII.
        c.asciiFast = IsAscii(c.folded);
        for (const auto& g : c.segments) c.asciiFast = c.asciiFast && IsAscii(g);
      }
      // Without asciiFast, the longest ASCII run of any literal is kept. For "naïve" the runs are
      // "na" and "ve", and the first wins the tie.
      if (!c.asciiFast && (c.op == Criteria::Op::Eq || c.op == Criteria::Op::Like)) {
        if (c.op == Criteria::Op::Eq) c.asciiRun = LongestAsciiRun(c.folded);
        for (const auto& pc : c.pieces) {
          if (pc.kind != Criteria::Piece::Literal) continue;
          std::string run = LongestAsciiRun(pc.text);
          if (run.size() > c.asciiRun.size()) c.asciiRun = std::move(run);
        }
      }
      if (c.op == Criteria::Op::Eq || c.op == Criteria::Op::Like) {
        // These views point into c.folded and c.pieces, which must not change until MakeAnchor
        // returns. A pattern of wildcards alone gives no literals and so an empty anchor, which
        // FindAnchor reports at 0.
        std::vector<std::string_view> literals;
        if (c.op == Criteria::Op::Eq) literals.push_back(c.folded);
        for (const auto& pc : c.pieces)
          if (pc.kind == Criteria::Piece::Literal) literals.push_back(pc.text);
        c.anchor = MakeAnchor(literals, col.Stats().FoldSafe);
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
      // Steps over the one non-ASCII byte at j. With no ASCII at all best stays 0 and the result
      // is empty.
      i = j + 1;
    }
    return std::string(s.substr(bestAt, best));
  }

  // Turns a literal into the double compared for columns that are not text: dates become their
  // serial number, and words or quoted text for a Boolean column become -1 for true and 0 for
  // false. A Failure from a value parser is dropped so that the error names the value and the
  // column.
  static double NumberOf(const StoreColumn& col, Lit kind, const std::string& value) {
    try {
      if (col.Kind == StoreKind::Date) {
        if (kind == Lit::Date) return ParseDateLiteral(value).Serial();
        if (kind == Lit::Text) return ParseDate(value).Serial();
      }
      if (col.Kind == StoreKind::Boolean && (kind == Lit::Word || kind == Lit::Text))
        return ParseBoolean(value) ? -1.0 : 0.0;
      double d;
      if (kind == Lit::Number && ReadPlainNumber(value, d)) return d;
      if (kind == Lit::Text) return ParseNumber(value);
      if (kind == Lit::Date) return ParseDateLiteral(value).Serial();
    } catch (const Failure&) {
    }
    // Also reached without an exception, as when a bare word is given for a numeric column.
    BadCriteria("the value " + value + " does not suit column " + col.Info.Name);
  }

  // Splits the pattern into literals and wildcards, then picks the simplest shape that describes
  // it. Wildcards cannot be escaped. Going byte by byte is sound in UTF-8, where no byte of a
  // longer character equals a wildcard.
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
        // Neighbouring runs merge: "a%*b" yields a, one AnyRun, b.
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
    // A pattern with _ is described by its pieces alone; segments and folded stay empty.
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
      // With one literal the two anchors decide the shape: "ab" is Exact, "ab%" Prefix, "%ab"
      // Suffix and "%ab%" Contains. "a%b%c" has three segments and goes on to Segments.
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
  // The read position never passes t_.size(), which Keyword relies on when it subtracts the two.
  size_t i_ = 0;
  int depth_ = 0;
};

// The parser holds references to store and c, so it lives only for this one statement. When Run
// raises, the half-filled Criteria is discarded and the caller gets none.
Criteria Criteria::Parse(std::string_view text, const RowStore& store) {
  Criteria c;
  CriteriaParser(text, store, c).Run();
  return c;
}

}  // namespace lum
