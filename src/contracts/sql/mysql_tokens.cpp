#include "contracts/sql/mysql_tokens.h"

#include <array>
#include <cstring>

#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"

namespace lum::db {

namespace {

[[noreturn]] void Refuse(const std::string& what) { Raise(err::ProviderError, what); }

// Byte classes, one table look-up per byte.
enum : unsigned char { kSpace = 1, kDigit = 2, kIdent = 4, kHex = 8 };
constexpr std::array<unsigned char, 256> kClass = [] {
  std::array<unsigned char, 256> c{};
  for (unsigned char s : {' ', '\t', '\n', '\r', '\f', '\v'}) c[s] = kSpace;
  for (int b = '0'; b <= '9'; ++b) c[size_t(b)] = kDigit | kIdent | kHex;
  for (int b = 'a'; b <= 'z'; ++b) c[size_t(b)] = kIdent;
  for (int b = 'A'; b <= 'Z'; ++b) c[size_t(b)] = kIdent;
  for (int b = 'a'; b <= 'f'; ++b) c[size_t(b)] |= kHex;
  for (int b = 'A'; b <= 'F'; ++b) c[size_t(b)] |= kHex;
  c['_'] = c['$'] = kIdent;
  for (int b = 0x80; b < 0x100; ++b) c[size_t(b)] = kIdent;
  return c;
}();
inline bool Is(char c, unsigned char cls) { return kClass[static_cast<unsigned char>(c)] & cls; }
inline bool IsSpace(char c) { return Is(c, kSpace); }
inline bool IsDigit(char c) { return Is(c, kDigit); }
inline bool IsHexDigit(char c) { return Is(c, kHex); }
inline bool IsIdentChar(char c) { return Is(c, kIdent); }

[[noreturn]] void Unterminated(char q) {
  Refuse(q == '`' ? "Unterminated quoted name in the statement"
                  : "Unterminated text literal in the statement");
}

// Skips a MySQL quoted literal starting at s[i] (the quote); `i` ends after the closing quote.
// Tells whether a backslash escape was met.
bool SkipQuoted(std::string_view s, size_t& i, bool escapes) {
  const char q = s[i++];
  bool escaped = false;
  for (;;) {
    // Straight to the next quote or backslash.
    size_t j = i;
    while (j < s.size() && s[j] != q && !(escapes && s[j] == '\\')) ++j;
    if (j >= s.size()) Unterminated(q);
    if (s[j] == q) {
      if (j + 1 < s.size() && s[j + 1] == q) {
        i = j + 2;
        continue;
      }
      i = j + 1;
      return escaped;
    }
    escaped = true;  // a backslash: it takes the byte after it, if any
    i = j + 1 < s.size() ? j + 2 : j + 1;
    if (i > s.size()) Unterminated(q);
  }
}

// The value of the quoted literal `text` (from its quote to its closing quote).
std::string DecodeQuoted(std::string_view text, bool escapes) {
  const char q = text.front();
  const std::string_view body = text.substr(1, text.size() - 2);
  std::string v;
  v.reserve(body.size());
  for (size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == q) {  // doubled
      v += q;
      ++i;
      continue;
    }
    if (c == '\\' && escapes && i + 1 < body.size()) {
      const char e = body[++i];
      switch (e) {
        case '0':
          v += '\0';
          break;
        case 'b':
          v += '\b';
          break;
        case 'n':
          v += '\n';
          break;
        case 'r':
          v += '\r';
          break;
        case 't':
          v += '\t';
          break;
        case 'Z':
          v += '\x1A';
          break;
        // These two keep their backslash, so that LIKE still sees an escaped wildcard.
        case '%':
          v += "\\%";
          break;
        case '_':
          v += "\\_";
          break;
        default:
          v += e;
      }
      continue;
    }
    v += c;
  }
  return v;
}

// A NUL byte is refused outside a text literal; inside one, the literal is not plain.
void CheckNul(Token& t) {
  if (t.text().find('\0') == std::string_view::npos) return;
  if (t.kind != Tk::String) Refuse("The statement holds a NUL byte outside a text literal");
  t.plain = false;
}

std::vector<Token> Tokenize(std::string_view s) {
  if (s.size() >= UINT32_MAX) Refuse("The statement is too long");
  std::vector<Token> t;
  t.reserve(s.size() / 6 + 4);
  // Without a NUL byte anywhere, no token needs checking for one.
  const bool hasNul = std::memchr(s.data(), 0, s.size()) != nullptr;
  size_t lastSig = ~size_t(0);  // the last token that is not a comment
  size_t i = 0;
  while (i < s.size()) {
    const size_t start = i;
    const char c = s[i];
    // Each branch reads one token, setting its kind (and whether a literal is plain).
    Tk kind = Tk::Op;
    bool plain = false;
    if (IsSpace(c)) {  // blanks are the gaps between tokens
      while (i < s.size() && IsSpace(s[i])) ++i;
      continue;
    }
    if (c == '#' || (c == '-' && i + 1 < s.size() && s[i + 1] == '-' &&
                            (i + 2 >= s.size() || static_cast<unsigned char>(s[i + 2]) <= ' '))) {
      const void* nl = std::memchr(s.data() + i, '\n', s.size() - i);
      i = nl ? static_cast<size_t>(static_cast<const char*>(nl) - s.data()) : s.size();
      kind = Tk::Comment;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      const size_t end = s.find("*/", i + 2);
      if (end == std::string_view::npos) Refuse("Unterminated comment in the statement");
      i = end + 2;
      kind = Tk::Comment;
    } else if (c == '\'' || c == '"') {
      const bool escaped = SkipQuoted(s, i, true);
      kind = Tk::String;
      plain = c == '\'' && !escaped;
    } else if (c == '`') {
      SkipQuoted(s, i, false);
      kind = Tk::QuotedIdent;
    } else if (c == '@') {
      ++i;
      if (i < s.size() && s[i] == '@') {
        // A server variable (@@sql_mode): left as written; this backend has none.
        ++i;
        while (i < s.size() && (IsIdentChar(s[i]) || s[i] == '.')) ++i;
        kind = Tk::Op;
      } else if (i < s.size() && (s[i] == '\'' || s[i] == '"' || s[i] == '`')) {
        SkipQuoted(s, i, s[i] != '`');
        kind = Tk::Variable;
      } else {
        while (i < s.size() && IsIdentChar(s[i])) ++i;
        kind = i == start + 1 ? Tk::Op : Tk::Variable;
      }
    } else if (IsDigit(c) ||
               (c == '.' && i + 1 < s.size() && IsDigit(s[i + 1]) &&
                !(lastSig < t.size() &&
                  (t[lastSig].kind == Tk::Ident || t[lastSig].kind == Tk::QuotedIdent ||
                   t[lastSig].text() == ")")))) {
      size_t j = i;
      while (j < s.size() && IsIdentChar(s[j])) ++j;
      const std::string_view run = s.substr(i, j - i);
      auto exponentAt = [&](size_t k) {  // e[+-]digits at s[k]
        if (k >= s.size() || (s[k] != 'e' && s[k] != 'E')) return size_t(0);
        size_t m = k + 1;
        if (m < s.size() && (s[m] == '+' || s[m] == '-')) ++m;
        if (m >= s.size() || !IsDigit(s[m])) return size_t(0);
        while (m < s.size() && IsDigit(s[m])) ++m;
        return m;
      };
      size_t d = i;
      while (d < j && IsDigit(s[d])) ++d;
      if (d == j) {  // all digits (or none, before a ".")
        i = j;
        if (i < s.size() && s[i] == '.') {
          ++i;
          while (i < s.size() && IsDigit(s[i])) ++i;
        }
        if (size_t e = exponentAt(i)) i = e;
        kind = Tk::Number;
      } else {
        // 1e5, 1e-5, 0x1F are numbers; any other run that begins with a digit is a name.
        const size_t e = exponentAt(d);
        if (e != 0 && (e >= j || !IsIdentChar(s[e]))) {
          i = e;
          kind = Tk::Number;
        } else {
          bool hex = run.size() > 2 && run[0] == '0' && run[1] == 'x';
          for (size_t m = 2; hex && m < run.size(); ++m) hex = IsHexDigit(run[m]);
          i = j;
          kind = hex ? Tk::Number : Tk::Ident;
        }
      }
    } else if (IsIdentChar(c)) {
      while (i < s.size() && IsIdentChar(s[i])) ++i;
      const bool one = i == start + 1;
      if (one && i < s.size() && s[i] == '\'' && (c == 'x' || c == 'X')) {
        const void* end = std::memchr(s.data() + i + 1, '\'', s.size() - i - 1);
        if (!end) Refuse("Unterminated text literal in the statement");
        i = static_cast<size_t>(static_cast<const char*>(end) - s.data()) + 1;
        kind = Tk::Hex;
      } else if (one && i < s.size() && s[i] == '\'' && (c == 'n' || c == 'N')) {
        SkipQuoted(s, i, true);
        kind = Tk::String;  // not plain: the N goes
      } else {
        kind = Tk::Ident;
      }
    } else {
      size_t len = 1;
      if (i + 1 < s.size()) {
        const char n = s[i + 1];
        switch (c) {
          case '<':
            len = n == '=' ? (i + 2 < s.size() && s[i + 2] == '>' ? 3 : 2) : (n == '>' || n == '<') ? 2 : 1;
            break;
          case '>':
            len = n == '=' || n == '>' ? 2 : 1;
            break;
          case '!':
          case '=':
          case ':':
            len = n == '=' ? 2 : 1;
            break;
          case '|':
          case '&':
            len = n == c ? 2 : 1;
            break;
          default:
            break;
        }
      }
      i += len;
      kind = Tk::Op;
    }
    t.push_back(Token{s.data() + start, static_cast<uint32_t>(i - start), kind, plain});
    if (hasNul) CheckNul(t.back());
    if (kind != Tk::Comment) lastSig = t.size() - 1;
  }
  return t;
}

}  // namespace

std::vector<Token> TokenizeMysql(std::string_view sql) { return Tokenize(sql); }

std::string TokenValue(const Token& t) {
  switch (t.kind) {
    case Tk::String:
      return DecodeQuoted(t.text().front() == '\'' || t.text().front() == '"' ? t.text()
                                                                          : t.text().substr(1),
                          true);
    case Tk::QuotedIdent:
      return DecodeQuoted(t.text(), false);
    case Tk::Variable: {
      const std::string_view name = t.text().substr(1);
      if (name.front() == '\'' || name.front() == '"' || name.front() == '`')
        return FoldCase(DecodeQuoted(name, name.front() != '`'));
      return FoldCase(name);
    }
    default:
      return std::string(t.text());
  }
}

void RefuseNulOutsideLiterals(std::string_view sql) {
  if (std::memchr(sql.data(), 0, sql.size()) != nullptr) Tokenize(sql);
}

namespace {

// The next word of a statement from `i` on, past blanks and comments; empty at anything else.
std::string_view NextWord(std::string_view s, size_t& i) {
  for (;;) {
    while (i < s.size() && IsSpace(s[i])) ++i;
    // "--" begins a comment when a blank or a control character follows, as in the tokenizer.
    if (i < s.size() &&
        (s[i] == '#' || (s.compare(i, 2, "--") == 0 &&
                         (i + 2 == s.size() || static_cast<unsigned char>(s[i + 2]) <= ' ')))) {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (s.compare(i, 2, "/*") == 0) {
      const size_t end = s.find("*/", i + 2);
      i = end == std::string_view::npos ? s.size() : end + 2;
    } else {
      break;
    }
  }
  const size_t start = i;
  while (i < s.size() && ((s[i] >= 'a' && s[i] <= 'z') || (s[i] >= 'A' && s[i] <= 'Z'))) ++i;
  // A word runs into a name character ("COMMITS", "begin_x"): no keyword.
  if (i < s.size() && IsIdentChar(s[i])) return {};
  return s.substr(start, i - start);
}

bool IsWord(std::string_view w, std::string_view keyword) {
  return w.size() == keyword.size() && EqualsNoCase(w, keyword);
}

}  // namespace

StatementKind KindOfStatement(std::string_view sql) {
  size_t i = 0;
  const std::string_view first = NextWord(sql, i);
  if (IsWord(first, "SELECT") || IsWord(first, "SHOW") || IsWord(first, "DESCRIBE") ||
      IsWord(first, "DESC") || IsWord(first, "EXPLAIN") || IsWord(first, "SET") ||
      IsWord(first, "USE"))
    return StatementKind::Read;
  if (IsWord(first, "COMMIT") || IsWord(first, "END")) return StatementKind::Commit;
  if (IsWord(first, "START")) {
    return IsWord(NextWord(sql, i), "TRANSACTION") ? StatementKind::Begin : StatementKind::Write;
  }
  if (IsWord(first, "BEGIN")) {
    return IsWord(NextWord(sql, i), "NOT") ? StatementKind::Write : StatementKind::Begin;
  }
  if (IsWord(first, "ROLLBACK")) {
    std::string_view next = NextWord(sql, i);
    if (IsWord(next, "WORK")) next = NextWord(sql, i);
    return IsWord(next, "TO") ? StatementKind::Write : StatementKind::Rollback;
  }
  return StatementKind::Write;
}

void RefuseNestedBegin(StatementKind kind) {
  if (kind == StatementKind::Begin) {
    Raise(err::OperationNotAllowed,
          "A transaction is already open on this connection; end it with COMMIT or ROLLBACK "
          "before beginning another (nothing was run)");
  }
}

}  // namespace lum::db
