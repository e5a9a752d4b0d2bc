#include "contracts/mysql_tokens.h"

#include <algorithm>
#include <cstring>

#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"

namespace lum::db {

namespace {

[[noreturn]] void Refuse(const std::string& what) { Raise(err::ProviderError, what); }

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsIdentChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// A MySQL quoted literal starting at s[i] (the quote); `i` ends after the closing quote.
std::string ReadQuoted(std::string_view s, size_t& i, bool escapes) {
  const char q = s[i++];
  std::string v;
  while (true) {
    if (i >= s.size()) {
      Refuse(q == '`' ? "Unterminated quoted name in the statement"
                      : "Unterminated text literal in the statement");
    }
    const char c = s[i];
    if (c == q) {
      if (i + 1 < s.size() && s[i + 1] == q) {
        v += q;
        i += 2;
        continue;
      }
      ++i;
      return v;
    }
    if (c == '\\' && escapes && i + 1 < s.size()) {
      const char e = s[i + 1];
      i += 2;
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
    ++i;
  }
}

std::vector<Token> Tokenize(std::string_view s) {
  std::vector<Token> t;
  size_t i = 0;
  auto lastSignificant = [&]() -> const Token* {
    for (auto it = t.rbegin(); it != t.rend(); ++it)
      if (it->kind != Tk::Space && it->kind != Tk::Comment) return &*it;
    return nullptr;
  };
  while (i < s.size()) {
    const size_t start = i;
    const char c = s[i];
    auto push = [&](Tk k, std::string value = {}) {
      const std::string_view text = s.substr(start, i - start);
      if (k != Tk::String && text.find('\0') != std::string_view::npos) {
        Refuse("The statement holds a NUL byte outside a text literal");
      }
      t.push_back(Token{k, text, std::move(value)});
    };
    if (IsSpace(c)) {
      while (i < s.size() && IsSpace(s[i])) ++i;
      push(Tk::Space);
    } else if (c == '#' || (c == '-' && i + 1 < s.size() && s[i + 1] == '-' &&
                            (i + 2 >= s.size() || static_cast<unsigned char>(s[i + 2]) <= ' '))) {
      while (i < s.size() && s[i] != '\n') ++i;
      push(Tk::Comment);
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      const size_t end = s.find("*/", i + 2);
      if (end == std::string_view::npos) Refuse("Unterminated comment in the statement");
      i = end + 2;
      push(Tk::Comment);
    } else if (c == '\'' || c == '"') {
      std::string v = ReadQuoted(s, i, true);
      push(Tk::String, std::move(v));
    } else if (c == '`') {
      std::string v = ReadQuoted(s, i, false);
      push(Tk::QuotedIdent, std::move(v));
    } else if (c == '@') {
      ++i;
      if (i < s.size() && s[i] == '@') {
        // A server variable (@@sql_mode): left as written; this backend has none.
        ++i;
        while (i < s.size() && (IsIdentChar(s[i]) || s[i] == '.')) ++i;
        push(Tk::Op);
      } else if (i < s.size() && (s[i] == '\'' || s[i] == '"' || s[i] == '`')) {
        std::string v = ReadQuoted(s, i, s[i] != '`');
        push(Tk::Variable, FoldCase(v));
      } else {
        while (i < s.size() && IsIdentChar(s[i])) ++i;
        if (i == start + 1) {
          push(Tk::Op);
        } else {
          push(Tk::Variable, FoldCase(s.substr(start + 1, i - start - 1)));
        }
      }
    } else if (IsDigit(c) || (c == '.' && i + 1 < s.size() && IsDigit(s[i + 1]) && [&] {
                 const Token* p = lastSignificant();
                 return !(p &&
                          (p->kind == Tk::Ident || p->kind == Tk::QuotedIdent || p->text == ")"));
               }())) {
      size_t j = i;
      while (j < s.size() && IsIdentChar(s[j])) ++j;
      std::string_view run = s.substr(i, j - i);
      auto exponentAt = [&](size_t k) {  // e[+-]digits at s[k]
        if (k >= s.size() || (s[k] != 'e' && s[k] != 'E')) return size_t(0);
        size_t m = k + 1;
        if (m < s.size() && (s[m] == '+' || s[m] == '-')) ++m;
        if (m >= s.size() || !IsDigit(s[m])) return size_t(0);
        while (m < s.size() && IsDigit(s[m])) ++m;
        return m;
      };
      const bool allDigits = std::all_of(run.begin(), run.end(), IsDigit);
      if (allDigits) {
        i = j;
        if (i < s.size() && s[i] == '.') {
          ++i;
          while (i < s.size() && IsDigit(s[i])) ++i;
        }
        if (size_t e = exponentAt(i)) i = e;
        push(Tk::Number);
      } else {
        // 1e5, 1e-5, 0x1F are numbers; any other run that begins with a digit is a name.
        size_t d = i;
        while (d < s.size() && IsDigit(s[d])) ++d;
        size_t e = exponentAt(d);
        if (e != 0 && (e >= j || !IsIdentChar(s[e]))) {
          i = e;
          push(Tk::Number);
        } else if (run.size() > 2 && run[0] == '0' && (run[1] == 'x') &&
                   std::all_of(run.begin() + 2, run.end(), IsHexDigit)) {
          i = j;
          push(Tk::Number);
        } else {
          i = j;
          push(Tk::Ident);
        }
      }
    } else if (IsIdentChar(c)) {
      while (i < s.size() && IsIdentChar(s[i])) ++i;
      std::string_view run = s.substr(start, i - start);
      if (i < s.size() && s[i] == '\'' && (run == "x" || run == "X")) {
        const size_t end = s.find('\'', i + 1);
        if (end == std::string_view::npos) Refuse("Unterminated text literal in the statement");
        i = end + 1;
        push(Tk::Hex);
      } else if (i < s.size() && s[i] == '\'' && (run == "n" || run == "N")) {
        std::string v = ReadQuoted(s, i, true);
        push(Tk::String, std::move(v));
      } else {
        push(Tk::Ident);
      }
    } else {
      static constexpr std::string_view kOps[] = {"<=>", "<=", ">=", "<>", "!=", "||",
                                                  "&&",  "<<", ">>", ":=", "=="};
      size_t len = 1;
      for (auto op : kOps) {
        if (s.substr(i, op.size()) == op) {
          len = op.size();
          break;
        }
      }
      i += len;
      push(Tk::Op);
    }
  }
  return t;
}

}  // namespace

std::vector<Token> TokenizeMysql(std::string_view sql) { return Tokenize(sql); }

void RefuseNulOutsideLiterals(std::string_view sql) {
  if (std::memchr(sql.data(), 0, sql.size()) != nullptr) Tokenize(sql);
}

}  // namespace lum::db
