#include "contracts/sqlite/MysqlDialect.h"

#include <cstdint>
#include <forward_list>
#include <initializer_list>
#include <unordered_map>

#include "contracts/sql/mysql_tokens.h"
#include "lumapp/base/Failure.h"
#include "lumapp/contracts/AdoEnums.h"
#include "base/Utf8.h"

namespace lum::sqlite {

namespace {

using db::Tk;
using db::Token;

[[noreturn]] void Refuse(const std::string& what) { Raise(err::ProviderError, what); }

bool EqNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && EqNoCase(s.substr(s.size() - suffix.size()), suffix);
}

std::string SqliteLiteral(const std::string& v) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  if (v.find('\0') != std::string::npos) {
    // SQLite's text literals cannot hold NUL; a blob cast to text keeps every byte.
    std::string out = "(CAST(X'";
    for (unsigned char b : v) {
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
    return out + "' AS TEXT))";
  }
  std::string out = "'";
  for (char c : v) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

// `q` around `name`, a `q` inside doubled.
std::string Quoted(std::string_view name, char q) {
  std::string out(1, q);
  for (char c : name) {
    if (c == q) out += q;
    out += c;
  }
  return out + q;
}

// A name in a statement. Backquotes, never double quotes: SQLite reads an unknown name in double
// quotes as a text, so a misspelt column would give its own name instead of failing.
std::string QuotedName(std::string_view name) { return Quoted(name, '`'); }
// An alias after AS, which SQLite always reads as a name.
std::string QuotedAlias(std::string_view name) { return Quoted(name, '"'); }

// The translation keeps, per token that changes, the text it becomes (a view of a constant or of
// a text kept in owned_) and, rarely, a text that follows it. Joining them is the only pass that
// writes the result; unchanged tokens next to each other are copied as one run.
class Translator {
 public:
  // One pass over the tokens finds the significant ones, matches every "(" with its ")" (nothing
  // below walks a nesting again) and rewrites what changes wherever it stands.
  explicit Translator(std::string_view sql) : sql_(sql), tokens_(db::TokenizeMysql(sql)) {
    if (tokens_.size() >= kNone) Refuse("The statement is too long");
    sig_.reserve(tokens_.size());
    match_.reserve(tokens_.size());
    std::vector<uint32_t> open;
    for (size_t i = 0; i < tokens_.size(); ++i) {
      const Token& t = tokens_[i];
      if (t.kind == Tk::Comment) {
        if (t.at[0] == '#') Own(i, "--" + std::string(t.text().substr(1)));
        continue;
      }
      const size_t k = sig_.size();
      if (t.kind == Tk::Op && t.size == 1 && t.at[0] == ';' && semicolon_ == kNone)
        semicolon_ = static_cast<uint32_t>(k);
      sig_.push_back(static_cast<uint32_t>(i));
      match_.push_back(kNone);
      DefaultForm(i);
      if (k > 0 && Tok(k - 1).kind == Tk::Ident) {
        if (IsIdent(k - 1, "COLLATE")) Collation(k);
        if (IsOp(k, "(")) {
          if (IsIdent(k - 1, "IF")) Set(sig_[k - 1], "iif");
          if (IsIdent(k - 1, "ISNULL")) Set(sig_[k - 1], "lum_isnull");
        }
      }
      if (t.kind == Tk::Op && t.size == 1) {
        if (t.at[0] == '(') {
          open.push_back(static_cast<uint32_t>(k));
        } else if (t.at[0] == ')' && !open.empty()) {
          match_[open.back()] = static_cast<uint32_t>(k);
          open.pop_back();
        }
      }
    }
  }

  Translation Run() {
    Translation r;
    CutAtSemicolon();
    if (sig_.empty()) return r;
    r.Variables = std::move(variables_);
    Negations();
    if (IsIdent(0, "SET")) {
      if (sig_.size() > 1 && Tok(1).kind == Tk::Variable) return Assignment(std::move(r));
      if (IsIdent(1, "NAMES") || IsIdent(1, "CHARACTER") || IsIdent(1, "CHARSET")) {
        r.NoOp = true;
        return r;
      }
    }
    if (IsIdent(0, "START") && IsIdent(1, "TRANSACTION") && sig_.size() == 2) {
      r.Sql = "BEGIN";
      return r;
    }
    if (IsIdent(0, "CREATE")) CreateTable();
    if (IsIdent(0, "ALTER") && IsIdent(1, "TABLE")) AlterTable();
    if (IsIdent(0, "SELECT")) {
      SelectHints(r);
      LiftLiterals(r);
    }
    r.Sql = Join(0, tokens_.size(), sql_.data(), sql_.data() + sql_.size());
    return r;
  }

 private:
  const Token& Tok(size_t sigPos) const { return tokens_[sig_[sigPos]]; }
  bool IsIdent(size_t sigPos, std::string_view word) const {
    return sigPos < sig_.size() && Tok(sigPos).kind == Tk::Ident &&
           EqNoCase(Tok(sigPos).text(), word);
  }
  bool IsOp(size_t sigPos, std::string_view op) const {
    return sigPos < sig_.size() && Tok(sigPos).kind == Tk::Op && Tok(sigPos).text() == op;
  }
  bool IsAnyIdent(size_t sigPos, std::initializer_list<std::string_view> words) const {
    for (auto w : words)
      if (IsIdent(sigPos, w)) return true;
    return false;
  }
  void Drop(size_t sigPos) { Set(sig_[sigPos], {}); }
  // Token i becomes `text`, which outlives the translation (a constant).
  void Set(size_t i, std::string_view text) {
    if (editOf_.empty()) editOf_.assign(tokens_.size(), kNone);
    if (editOf_[i] == kNone) {
      editOf_[i] = static_cast<uint32_t>(edits_.size());
      edits_.push_back(text);
    } else {
      edits_[editOf_[i]] = text;
    }
  }
  // Token i becomes `text`, kept by the translator.
  void Own(size_t i, std::string text) { Set(i, owned_.emplace_front(std::move(text))); }
  // The text token i becomes.
  std::string_view Out(size_t i) const {
    return editOf_.empty() || editOf_[i] == kNone ? tokens_[i].text() : edits_[editOf_[i]];
  }
  // `text` follows token i.
  void Append(size_t i, std::string_view text) {
    if (afterOf_.empty()) afterOf_.assign(tokens_.size(), kNone);
    if (afterOf_[i] == kNone) {
      afterOf_[i] = static_cast<uint32_t>(after_.size());
      after_.emplace_back();
    }
    after_[afterOf_[i]] += text;
  }
  std::string_view After(size_t i) const {
    return afterOf_.empty() || afterOf_[i] == kNone ? std::string_view() : after_[afterOf_[i]];
  }

  // One statement only; a final ";" and what follows it (blanks, comments) are dropped.
  void CutAtSemicolon() {
    if (semicolon_ == kNone) return;
    if (semicolon_ + 1 < sig_.size()) Refuse("Only one statement can be run at a time");
    Drop(semicolon_);
    sig_.pop_back();
  }

  // What a token becomes wherever it stands.
  void DefaultForm(size_t i) {
    const Token& t = tokens_[i];
    switch (t.kind) {
      case Tk::String:
        if (!t.plain) Own(i, SqliteLiteral(db::TokenValue(t)));
        break;
      case Tk::Ident:
        if (t.at[0] >= '0' && t.at[0] <= '9') Own(i, QuotedName(t.text()));
        break;
      case Tk::Variable: {
        std::string name = db::TokenValue(t);
        auto [it, added] = numbers_.try_emplace(name, variables_.size() + 1);
        if (added) variables_.push_back(std::move(name));
        Own(i, "?" + std::to_string(it->second));
        break;
      }
      case Tk::Op:
        if (t.size == 1) break;
        if (t.text() == "||") Set(i, " OR ");
        if (t.text() == "&&") Set(i, " AND ");
        if (t.text() == "<=>") Set(i, " IS ");
        break;
      default:  // a quoted name reads the same in both dialects
        break;
    }
  }

  // The collation named at significant position k, after COLLATE.
  void Collation(size_t k) {
    const Token& c = Tok(k);
    const std::string name = c.kind == Tk::String || c.kind == Tk::QuotedIdent
                                 ? db::TokenValue(c)
                                 : std::string(c.text());
    if (EndsWithNoCase(name, "_bin") || EqNoCase(name, "binary")) {
      Set(sig_[k], "BINARY");
    } else if (EndsWithNoCase(name, "_ci") || EqNoCase(name, "nocase")) {
      Set(sig_[k], "NOCASE");
    }
  }

  size_t Matching(size_t open) const {
    if (match_[open] == kNone) Refuse("Unbalanced parentheses in the statement");
    return match_[open];
  }

  bool IsPrefixOp(size_t k) const {
    if (k >= sig_.size() || Tok(k).kind != Tk::Op || Tok(k).text().size() != 1) return false;
    const char c = Tok(k).text()[0];
    return c == '!' || c == '-' || c == '+' || c == '~';
  }

  // The last significant position of the operand that begins at `k`, which is not a prefix
  // operator (Negations walks those).
  size_t OperandEnd(size_t k) const {
    if (k >= sig_.size()) Refuse("\"!\" without an operand in the statement");
    if (IsOp(k, "(")) return Matching(k);
    if (Tok(k).kind == Tk::Ident || Tok(k).kind == Tk::QuotedIdent) {
      size_t p = k;
      while (IsOp(p + 1, ".") && p + 2 < sig_.size() &&
             (Tok(p + 2).kind == Tk::Ident || Tok(p + 2).kind == Tk::QuotedIdent)) {
        p += 2;
      }
      if (IsOp(p + 1, "(")) return Matching(p + 1);
      return p;
    }
    return k;
  }

  // MySQL's "!" binds tighter than NOT: !a = 1 is (NOT a) = 1. Right to left, so that a run of
  // prefix operators (!!-x) looks for its operand once: linear in the length of the text.
  void Negations() {
    size_t operand = sig_.size();  // the first position after k that is no prefix operator
    size_t end = kNone;            // the end of that operand, once a "!" needed it
    for (size_t k = sig_.size(); k-- > 0;) {
      if (!IsPrefixOp(k)) {
        operand = k;
        end = kNone;
        continue;
      }
      if (!IsOp(k, "!")) continue;
      if (end == kNone) end = OperandEnd(operand);
      Set(sig_[k], "(NOT ");
      Append(sig_[end], ")");
    }
  }

  Translation Assignment(Translation r) {
    std::string select = "SELECT ";
    size_t k = 1;
    while (k < sig_.size()) {
      if (Tok(k).kind != Tk::Variable || !(IsOp(k + 1, "=") || IsOp(k + 1, ":="))) {
        Refuse("SET expects @name = value");
      }
      r.Assigned.push_back(db::TokenValue(Tok(k)));
      const size_t from = k + 2;
      size_t to = from;
      int depth = 0;
      while (to < sig_.size() && !(depth == 0 && IsOp(to, ","))) {
        if (IsOp(to, "(")) ++depth;
        if (IsOp(to, ")")) --depth;
        ++to;
      }
      if (to == from) Refuse("SET expects @name = value");
      if (r.Assigned.size() > 1) select += ", ";
      const Token& last = Tok(to - 1);
      select += Join(sig_[from], sig_[to - 1] + 1, Tok(from).at, last.at + last.size);
      k = to + 1;
    }
    // The variables bound in the select are those of the values only; renumber from the text.
    r.Sql = select;
    return r;
  }

  bool IsTextType(size_t k) const {
    return IsAnyIdent(k, {"CHAR", "VARCHAR", "TEXT", "TINYTEXT", "MEDIUMTEXT", "LONGTEXT", "NCHAR",
                          "NVARCHAR", "CHARACTER", "NATIONAL", "ENUM", "SET"});
  }

  // One column definition at [a, b] (significant positions, inclusive).
  void ColumnDefinition(size_t a, size_t b) {
    size_t k = a + 1;  // after the name
    if (k > b || Tok(k).kind != Tk::Ident) return;
    const size_t typeStart = k;
    const bool textType = IsTextType(k);
    const bool enumType = IsAnyIdent(k, {"ENUM", "SET"});
    size_t typeEnd = k;
    ++k;
    while (k <= b) {
      if (IsOp(k, "(")) {
        const size_t close = Matching(k);
        if (enumType) {
          for (size_t m = k; m <= close; ++m) Drop(m);
        }
        typeEnd = close;
        k = close + 1;
      } else if (IsAnyIdent(k, {"UNSIGNED", "SIGNED", "ZEROFILL", "PRECISION", "VARYING", "VARCHAR",
                                "CHAR", "CHARACTER"}) &&
                 !(IsIdent(k, "CHARACTER") && IsIdent(k + 1, "SET"))) {
        typeEnd = k++;
      } else {
        break;
      }
    }
    if (enumType) Set(sig_[typeStart], "TEXT");
    bool hasCollate = false, autoIncrement = false;
    for (; k <= b; ++k) {
      if (IsIdent(k, "COLLATE")) {
        hasCollate = true;
      } else if (IsIdent(k, "CHARACTER") && IsIdent(k + 1, "SET") && k + 2 <= b) {
        Drop(k), Drop(k + 1), Drop(k + 2);
        k += 2;
      } else if (IsIdent(k, "CHARSET") && k + 1 <= b) {
        Drop(k), Drop(k + 1);
        ++k;
      } else if (IsIdent(k, "COMMENT") && k + 1 <= b) {
        Drop(k), Drop(k + 1);
        ++k;
      } else if (IsIdent(k, "AUTO_INCREMENT")) {
        Drop(k);
        autoIncrement = true;
      } else if (IsIdent(k, "ON") && IsIdent(k + 1, "UPDATE") && k + 2 <= b) {
        Drop(k), Drop(k + 1), Drop(k + 2);
        k += 2;
        if (IsOp(k + 1, "(") && IsOp(k + 2, ")")) Drop(k + 1), Drop(k + 2), k += 2;
      }
    }
    if (autoIncrement) {
      // Only an INTEGER PRIMARY KEY numbers itself in SQLite.
      for (size_t m = typeStart; m <= typeEnd; ++m) Drop(m);
      Set(sig_[typeStart], "INTEGER");
      return;
    }
    if (textType && !hasCollate) Append(sig_[typeEnd], " COLLATE NOCASE");
    if (textType && !enumType) SizeCheck(a, b, typeStart, typeEnd);
  }

  // The characters a CHAR or VARCHAR type at [typeStart, typeEnd] declares (CHAR alone is
  // CHAR(1)); -1 for text types without a size (TEXT and its kin) and a size that is no number.
  int64_t DeclaredChars(size_t typeStart, size_t typeEnd) const {
    if (IsAnyIdent(typeStart, {"TEXT", "TINYTEXT", "MEDIUMTEXT", "LONGTEXT"})) return -1;
    bool varying = false;
    for (size_t k = typeStart; k <= typeEnd; ++k) {
      if (IsAnyIdent(k, {"VARCHAR", "NVARCHAR", "VARYING"})) varying = true;
      if (!IsOp(k, "(")) continue;
      if (k + 2 > typeEnd || Tok(k + 1).kind != Tk::Number || !IsOp(k + 2, ")")) return -1;
      int64_t n = 0;
      for (char d : Tok(k + 1).text()) {
        if (d < '0' || d > '9' || n > 100000000) return -1;
        n = n * 10 + (d - '0');
      }
      return n;
    }
    return varying ? -1 : 1;
  }

  // MySQL refuses a text longer than the characters its column declares; SQLite would store it.
  // A CHECK on the column refuses it on every path that writes (INSERT, UPDATE, REPLACE, INSERT
  // ... SELECT), with MySQL's words as the failure, and only built-in functions, so that the
  // table stays writable by any program. length() counts characters, but only up to a NUL byte,
  // so a text holding one counts as its bytes (never fewer than its characters): within the size
  // in bytes a text always fits; beyond it, it fits when it holds no NUL and its characters do.
  void SizeCheck(size_t a, size_t b, size_t typeStart, size_t typeEnd) {
    const int64_t chars = DeclaredChars(typeStart, typeEnd);
    if (chars < 0) return;
    const Token& name = Tok(a);
    const std::string shown =
        name.kind == Tk::QuotedIdent ? db::TokenValue(name) : std::string(name.text());
    // The name goes into the constraint's own name, where SQLite would stop reading at a NUL.
    if (shown.find('\0') != std::string::npos) Refuse("A column name cannot hold a NUL byte");
    const std::string column(Out(sig_[a]));
    const std::string n = std::to_string(chars);
    Append(sig_[b], " CONSTRAINT " + QuotedName("Data too long for column '" + shown + "'") +
                        " CHECK (length(CAST(" + column + " AS BLOB)) <= " + n +
                        " OR (instr(CAST(" + column + " AS BLOB), X'00') = 0 AND length(" + column +
                        ") <= " + n + "))");
  }

  void CreateTable() {
    size_t k = 1;
    if (IsAnyIdent(k, {"TEMPORARY", "TEMP"})) ++k;
    if (!IsIdent(k, "TABLE")) return;
    size_t open = k + 1;
    while (open < sig_.size() && !IsOp(open, "(")) ++open;
    if (open >= sig_.size()) return;
    const size_t close = Matching(open);
    for (size_t m = close + 1; m < sig_.size(); ++m)
      if (IsAnyIdent(m, {"AS", "SELECT", "LIKE"})) return;
    // Each definition between depth-1 commas.
    size_t a = open + 1;
    int depth = 0;
    std::vector<std::pair<size_t, size_t>> parts;
    for (size_t m = open + 1; m <= close; ++m) {
      if (IsOp(m, "(")) ++depth;
      if (IsOp(m, ")")) --depth;
      if ((depth == 0 && IsOp(m, ",")) || m == close) {
        if (m > a) parts.emplace_back(a, m - 1);
        a = m + 1;
      }
    }
    bool keptAny = false;
    for (auto [first, last] : parts) {
      if (IsAnyIdent(first, {"KEY", "INDEX", "FULLTEXT", "SPATIAL"})) {
        // Secondary indexes are not part of a SQLite table definition.
        for (size_t m = first; m <= last; ++m) Drop(m);
        if (first - 1 > open) {
          if (keptAny) Drop(first - 1);  // its leading comma
        } else if (last + 1 < close) {
          Drop(last + 1);  // first definition: its trailing comma
        }
        continue;
      }
      keptAny = true;
      if (IsIdent(first, "UNIQUE")) {
        size_t m = first + 1;
        if (IsAnyIdent(m, {"KEY", "INDEX"})) Drop(m++);
        if (m <= last && !IsOp(m, "(")) Drop(m);  // the index name
        continue;
      }
      if (IsAnyIdent(first, {"PRIMARY", "CONSTRAINT", "FOREIGN", "CHECK"})) continue;
      ColumnDefinition(first, last);
    }
    // Table options (ENGINE=..., DEFAULT CHARSET=...) mean nothing here.
    for (size_t m = close + 1; m < sig_.size(); ++m) Drop(m);
  }

  void AlterTable() {
    size_t k = 2;
    while (k < sig_.size() && !IsIdent(k, "ADD")) ++k;
    if (k >= sig_.size()) return;
    ++k;
    if (IsIdent(k, "COLUMN")) ++k;
    if (k >= sig_.size() ||
        IsAnyIdent(k, {"KEY", "INDEX", "CONSTRAINT", "PRIMARY", "UNIQUE", "FOREIGN", "("})) {
      return;
    }
    size_t last = sig_.size() - 1;
    if (last > k && IsIdent(last, "FIRST")) {
      Drop(last--);
    } else if (last > k + 1 && IsIdent(last - 1, "AFTER")) {
      Drop(last), Drop(last - 1);
      last -= 2;
    }
    ColumnDefinition(k, last);
  }

  void SelectHints(Translation& r) {
    size_t k = 1;
    while (IsAnyIdent(k, {"DISTINCT", "ALL", "DISTINCTROW", "SQL_CALC_FOUND_ROWS"})) ++k;
    const std::initializer_list<std::string_view> kEnd = {
        "FROM", "WHERE", "GROUP", "ORDER", "LIMIT", "HAVING", "UNION", "INTO", "WINDOW"};
    size_t itemStart = k;
    int depth = 0;
    for (; k <= sig_.size(); ++k) {
      const bool atEnd = k == sig_.size() || (depth == 0 && IsAnyIdent(k, kEnd));
      if (!atEnd) {
        if (IsOp(k, "(")) ++depth;
        if (IsOp(k, ")")) --depth;
        if (!(depth == 0 && IsOp(k, ","))) continue;
      }
      // The item is [itemStart, k).
      if (IsOp(k - 1, "*")) return;  // the columns that follow are not known here
      int type = 0;
      if (k - itemStart >= 3 && IsOp(itemStart + 1, "(") && IsOp(itemStart + 2, ")")) {
        const size_t rest = k - itemStart - 3;  // AS alias, alias, or nothing
        const bool aliasOnly =
            rest == 0 || (rest == 1) || (rest == 2 && IsIdent(itemStart + 3, "AS"));
        if (aliasOnly) {
          if (IsAnyIdent(itemStart, {"NOW", "SYSDATE", "LOCALTIME", "CURRENT_TIMESTAMP"})) {
            type = adDBTimeStamp;
          } else if (IsAnyIdent(itemStart, {"CURDATE", "CURRENT_DATE"})) {
            type = adDBDate;
          } else if (IsAnyIdent(itemStart, {"CURTIME", "CURRENT_TIME"})) {
            type = adDBTime;
          }
        }
      }
      r.ColumnTypes.push_back(type);
      NameAsWritten(itemStart, k);
      if (atEnd) return;
      itemStart = k + 1;
    }
  }

  // The text literals of the WHERE of a SELECT become parameters: the text of the statement is
  // then the same for every value, and a compiled statement kept by the connection serves them
  // all. A bound text compares, converts and collates as the same literal would (neither has an
  // affinity or a collation of its own). Only literals that stand as an operand are taken: after
  // an operator, "(" or ",", or after a word that takes an operand; never one next to another
  // literal, after COLLATE, or holding a NUL byte; and nothing after the WHERE ends (GROUP BY,
  // ORDER BY, a UNION's select list...), where a literal may name a column.
  void LiftLiterals(Translation& r) {
    const std::initializer_list<std::string_view> kEnd = {"GROUP", "ORDER",  "LIMIT",     "HAVING",
                                                          "UNION", "EXCEPT", "INTERSECT", "WINDOW",
                                                          "INTO",  "FOR",    "LOCK"};
    const std::initializer_list<std::string_view> kTakesOperand = {
        "WHERE", "AND",    "OR",     "NOT",   "LIKE", "IN",   "IS",    "BETWEEN", "WHEN", "THEN",
        "ELSE",  "ESCAPE", "REGEXP", "RLIKE", "XOR",  "GLOB", "MATCH", "DIV",     "MOD"};
    // A parameter written in the text (?, ?N, :name, $name) takes its number from those before
    // it: numbered ones added here could share it.
    for (size_t m = 0; m < sig_.size(); ++m) {
      if (IsOp(m, "?") || IsOp(m, ":") ||
          (Tok(m).kind == Tk::Ident && (Tok(m).at[0] == '$' || Tok(m).at[0] == '?'))) {
        return;
      }
    }
    size_t k = 0;
    int depth = 0;
    for (; k < sig_.size(); ++k) {
      if (IsOp(k, "(")) ++depth;
      if (IsOp(k, ")")) --depth;
      if (depth == 0 && IsIdent(k, "WHERE")) break;
    }
    for (++k; k < sig_.size(); ++k) {
      if (IsOp(k, "(")) ++depth;
      if (IsOp(k, ")")) --depth;
      if (depth == 0 && IsAnyIdent(k, kEnd)) return;
      const Token& t = Tok(k);
      if (t.kind != Tk::String) continue;
      const Token& before = Tok(k - 1);
      const bool operand = before.kind == Tk::Op ? before.text() != "." && before.text() != ")"
                                                 : IsAnyIdent(k - 1, kTakesOperand);
      if (!operand || (k + 1 < sig_.size() && Tok(k + 1).kind == Tk::String)) continue;
      std::string value = db::TokenValue(t);
      if (value.find('\0') != std::string::npos) continue;
      r.Literals.push_back(std::move(value));
      Own(sig_[k], "?" + std::to_string(r.Variables.size() + r.Literals.size()));
    }
  }

  // MySQL names a select-list item without an alias by its text as written (a text literal by
  // its value); SQLite would use the translated text, so such items get that name as an alias.
  void NameAsWritten(size_t first, size_t end) {
    if (end <= first) return;
    const size_t last = end - 1;
    const std::initializer_list<std::string_view> kOperatorWords = {
        "AS",     "LIKE",   "IS",       "NOT",      "AND",    "OR",      "IN",    "BETWEEN",
        "REGEXP", "DIV",    "MOD",      "XOR",      "ESCAPE", "THEN",    "ELSE",  "WHEN",
        "CASE",   "BINARY", "INTERVAL", "DISTINCT", "RLIKE",  "COLLATE", "SOUNDS"};
    const Tk lastKind = Tok(last).kind;
    const bool nameLike = lastKind == Tk::Ident || lastKind == Tk::QuotedIdent;
    if (last > first && (nameLike || lastKind == Tk::String) && IsIdent(last - 1, "AS")) return;
    if (last > first && nameLike &&
        !IsAnyIdent(last, {"END", "NULL", "TRUE", "FALSE", "UNKNOWN"}) &&
        !IsAnyIdent(last - 1, kOperatorWords) &&
        (Tok(last - 1).kind != Tk::Op || Tok(last - 1).text() == ")")) {
      return;  // "expr alias"
    }
    // A column reference (t.`col`) is named by its column on both sides.
    bool reference = true;
    for (size_t m = first; m <= last; ++m) {
      const Tk kind = Tok(m).kind;
      const bool want = (m - first) % 2 == 0;  // name . name . name
      if (want ? !(kind == Tk::Ident || kind == Tk::QuotedIdent) : !IsOp(m, ".")) reference = false;
    }
    if (reference && (last - first) % 2 == 0) return;
    std::string name;
    if (last == first && Tok(first).kind == Tk::String) {
      name = db::TokenValue(Tok(first));
      if (name.find('\0') != std::string::npos) return;
    } else {
      const std::string_view written(
          Tok(first).text().data(),
          static_cast<size_t>(Tok(last).text().data() + Tok(last).text().size() -
                              Tok(first).text().data()));
      if (JoinsAsWritten(sig_[first], sig_[last] + 1)) return;
      // A name cannot hold a NUL byte (a literal may): SQLite names such a column itself.
      if (written.find('\0') != std::string_view::npos) return;
      name = std::string(written);
    }
    Append(sig_[last], " AS " + QuotedAlias(name));
  }

  // Two minus signs or "/" "*" written next to each other would open a comment.
  static bool NeedsBlank(char last, char first) {
    return (last == '-' && first == '-') || (last == '/' && first == '*');
  }

  bool Edited(size_t i) const { return !editOf_.empty() && editOf_[i] != kNone; }

  // The text of tokens [from, to), with the statement's blanks between them and those from
  // `begin` to the first and from the last to `end`. Unchanged tokens and the blanks around
  // them are copied as one run of the statement's text.
  std::string Join(size_t from, size_t to, const char* begin, const char* end) const {
    size_t size = static_cast<size_t>(end - begin) + 16;
    for (std::string_view e : edits_) size += e.size();
    for (const std::string& a : after_) size += a.size();
    std::string s;
    s.reserve(size);
    const char* run = begin;  // the statement's text from here is not copied yet
    for (size_t i = from; i < to; ++i) {
      const Token& t = tokens_[i];
      const bool edited = Edited(i);
      const std::string_view piece = edited ? edits_[editOf_[i]] : t.text();
      if (!piece.empty() && (piece.front() == '-' || piece.front() == '*')) {
        const char last = run < t.at ? t.at[-1] : s.empty() ? '\0' : s.back();
        if (NeedsBlank(last, piece.front())) {
          s.append(run, static_cast<size_t>(t.at - run));
          run = t.at;
          s += ' ';
        }
      }
      if (edited) {
        s.append(run, static_cast<size_t>(t.at - run));
        s += piece;
        run = t.at + t.size;
      }
      if (!afterOf_.empty() && afterOf_[i] != kNone) {
        const char* tokenEnd = t.at + t.size;
        if (run < tokenEnd) s.append(run, static_cast<size_t>(tokenEnd - run));
        run = tokenEnd;
        s += after_[afterOf_[i]];
      }
    }
    s.append(run, static_cast<size_t>(end - run));
    return s;
  }

  // Whether tokens [from, to) join into their text as written: none changed, nothing follows
  // any, and no blank goes between two of them.
  bool JoinsAsWritten(size_t from, size_t to) const {
    const char* previousEnd = nullptr;
    for (size_t i = from; i < to; ++i) {
      const Token& t = tokens_[i];
      if (Edited(i) || !After(i).empty()) return false;
      if (previousEnd == t.at && NeedsBlank(t.at[-1], t.at[0])) return false;
      previousEnd = t.at + t.size;
    }
    return true;
  }

  static constexpr uint32_t kNone = ~uint32_t(0);

  std::string_view sql_;
  std::vector<Token> tokens_;
  std::vector<uint32_t> sig_;    // the tokens that are not comments
  std::vector<uint32_t> match_;  // per significant position: its ")" for a "(", else kNone
  uint32_t semicolon_ = kNone;  // the significant position of the first ";"
  std::vector<std::string> variables_;                // in the order of their ?N
  std::unordered_map<std::string, size_t> numbers_;  // variable -> its N
  // The tokens that changed: per token, its text in edits_ (none changed yet: empty).
  std::vector<uint32_t> editOf_;
  std::vector<std::string_view> edits_;
  std::forward_list<std::string> owned_;  // texts that tokens became (addresses never change)
  std::vector<uint32_t> afterOf_;      // per token: its text in after_ (none yet: empty)
  std::vector<std::string> after_;     // texts that follow a token
};

}  // namespace

Translation TranslateMysql(std::string_view mysql) { return Translator(mysql).Run(); }

}  // namespace lum::sqlite
