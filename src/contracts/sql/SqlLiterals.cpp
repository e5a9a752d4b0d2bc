#include "lumapp/contracts/SqlLiterals.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <cmath>

#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "base/Utf8.h"
#include "base/iso_dates.h"

namespace lum {

namespace {

// A word of 8 bytes holds a byte of `b`'s value (the usual zero-byte test on w ^ b).
constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
inline uint64_t HasByte(uint64_t w, unsigned char b) {
  const uint64_t x = w ^ (kOnes * b);
  return (x - kOnes) & ~x & kHighs;
}

}  // namespace

void AppendSqlText(std::string& out, std::string_view text) {
  // One pass checks the UTF-8 and escapes: runs of plain ASCII are skipped a word at a time and
  // copied in one piece.
  const size_t start = out.size();
  out += '\'';
  const char* p = text.data();
  const size_t n = text.size();
  size_t from = 0, i = 0;
  while (i < n) {
    if (i + 8 <= n) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      const uint64_t m = (w & kHighs) | HasByte(w, '\'') | HasByte(w, '\\') | HasByte(w, 0);
      if (!m) {
        i += 8;
        continue;
      }
      // The lowest flagged byte is the first one to look at (the test has no false hit below a
      // true one); the plain bytes before it are skipped.
      if constexpr (std::endian::native == std::endian::little)
        i += size_t(std::countr_zero(m) / 8);
    }
    const unsigned char c = static_cast<unsigned char>(p[i]);
    if (c >= 0x80) {
      if (DecodeUtf8(text, i) < 0) {
        out.resize(start);
        RaiseBecause(err::TypeMismatch,
                     "the text is not valid UTF-8 and cannot be written as an SQL literal");
      }
      continue;
    }
    if (c == '\'' || c == '\\' || c == 0) {
      out.append(p + from, i - from);
      out += c == '\'' ? "''" : c == '\\' ? "\\\\" : "\\0";
      from = i + 1;
    }
    ++i;
  }
  out.append(p + from, n - from);
  out += '\'';
}

std::string SqlName(std::string_view name) {
  std::string out = "`";
  for (char c : name) {
    if (c == '`') out += '`';
    out += c;
  }
  out += '`';
  return out;
}

namespace {

// Words of the MySQL dialect that cannot stand bare as a name. They are letters only, of 2 to 10.
bool ReservedWord(std::string_view w) {
  if (w.size() < 2 || w.size() > 10) return false;
  char up[10];
  for (size_t i = 0; i < w.size(); ++i) {
    const char c = w[i];
    if (AsciiLower(c) < 'a' || AsciiLower(c) > 'z') return false;  // a digit or "_": none has one
    up[i] = AsciiUpper(c);
  }
  static constexpr std::string_view kWords[] = {
      "ADD", "ALL", "ALTER", "AND", "AS", "ASC", "BETWEEN", "BY", "CASE", "CHANGE", "CHECK",
      "COLUMN", "CONSTRAINT", "CREATE", "CROSS", "DATABASE", "DEFAULT", "DELETE", "DESC",
      "DISTINCT", "DIV", "DROP", "ELSE", "EXISTS", "FALSE", "FOR", "FROM", "GROUP", "HAVING", "IF",
      "IN", "INDEX", "INSERT", "INTERVAL", "INTO", "IS", "JOIN", "KEY", "KEYS", "LEFT", "LIKE",
      "LIMIT", "LOCK", "MOD", "NOT", "NULL", "ON", "OR", "ORDER", "OUTER", "RANGE", "READ",
      "REFERENCES", "REPLACE", "RIGHT", "SELECT", "SET", "SHOW", "TABLE", "THEN", "TO", "TRUE",
      "UNION", "UNIQUE", "UPDATE", "USE", "USING", "VALUES", "WHEN", "WHERE", "WITH", "WRITE"};
  const std::string_view u(up, w.size());
  for (std::string_view k : kWords)
    if (k == u) return true;
  return false;
}

}  // namespace

void AppendSqlName(std::string& out, std::string_view name) {
  bool plain = !name.empty() && !(name[0] >= '0' && name[0] <= '9');
  for (size_t i = 0; plain && i < name.size(); ++i) {
    const char c = name[i];
    plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }
  if (plain && !ReservedWord(name)) {
    out += name;
    return;
  }
  out += SqlName(name);
}

std::string SqlText(std::string_view text) {
  std::string out;
  AppendSqlText(out, text);
  return out;
}

namespace {

// SQL's numeric literal: [sign] digits [. digits] [e [sign] digits], or [sign] . digits [...].
bool ReadsAsSqlNumber(std::string_view s) {
  size_t i = 0;
  const size_t n = s.size();
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exp = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++exp;
    if (exp == 0) return false;
  }
  return i == n;
}

template <class T>
std::string ShortestText(T value) {
  if (!std::isfinite(value)) {
    RaiseBecause(err::TypeMismatch, "an infinite or undefined number has no SQL literal");
  }
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

}  // namespace

void AppendSqlNumber(std::string& out, std::string_view number) {
  const std::string_view t = Trim(number);
  if (!ReadsAsSqlNumber(t)) {
    RaiseBecause(err::TypeMismatch, "\"" + std::string(IsValidUtf8(t) ? t : "?") +
                                        "\" is not a number and cannot be written bare into SQL");
  }
  // A number too large for a double would be stored as an infinity (or refused) by the database,
  // and could not be read back: it is never written.
  if (double d = 0; !ReadPlainNumber(t, d)) {
    Raise(err::Overflow, "Overflow: the number " + std::string(t.substr(0, 40)) +
                             (t.size() > 40 ? "..." : "") + " is too large to be stored");
  }
  // A leading "+" is dropped: "1 - +2" is fine, but a bare "+" after another operator is not in
  // every dialect.
  out.append(t.front() == '+' ? t.substr(1) : t);
}

std::string SqlNumber(std::string_view number) {
  std::string out;
  AppendSqlNumber(out, number);
  return out;
}

void AppendSqlDate(std::string& out, Date d) {
  out += '\'';
  AppendIsoDate(out, d.Parts());
  out += '\'';
}

void AppendSqlTime(std::string& out, Date d) {
  out += '\'';
  AppendIsoTime(out, d.Parts());
  out += '\'';
}

void AppendSqlDateTime(std::string& out, Date d) {
  out += '\'';
  AppendIsoDateTime(out, d.Parts());
  out += '\'';
}

std::string SqlDate(Date d) {
  std::string out;
  AppendSqlDate(out, d);
  return out;
}

std::string SqlTime(Date d) {
  std::string out;
  AppendSqlTime(out, d);
  return out;
}

std::string SqlDateTime(Date d) {
  std::string out;
  AppendSqlDateTime(out, d);
  return out;
}

std::string SqlNumber(const Variant& number) {
  switch (number.Type()) {
    case VarType::Byte:
      return std::to_string(number.Byte());
    case VarType::Int16:
      return std::to_string(number.Int16());
    case VarType::Int32:
      return std::to_string(number.Int32());
    case VarType::Single:
      return ShortestText(number.Single());
    case VarType::Double:
      return ShortestText(number.Double());
    case VarType::Boolean:
      return number.Boolean() ? "-1" : "0";  // the numeric value of True
    case VarType::Text:
      return SqlNumber(std::string_view(number.Text()));
    case VarType::Null:
      Raise(err::InvalidUseOfNull);
    default:
      RaiseBecause(err::TypeMismatch, "the value is not a number");
  }
}

std::string LowerOutsideQuotes(std::string_view sql) {
  std::string out;
  out.reserve(sql.size());
  size_t plain = 0;  // start of the run outside quotes not yet written
  size_t i = 0;
  const size_t n = sql.size();
  while (i < n) {
    const char q = sql[i];
    if (q != '\'' && q != '"' && q != '`') {
      ++i;
      continue;
    }
    out += Lower(sql.substr(plain, i - plain));
    size_t j = i + 1;
    while (j < n) {
      if (sql[j] == '\\' && q != '`') {
        j += 2;
      } else if (sql[j] == q) {
        if (j + 1 < n && sql[j + 1] == q) {
          j += 2;
        } else {
          ++j;
          break;
        }
      } else {
        ++j;
      }
    }
    if (j > n) j = n;
    out.append(sql.substr(i, j - i));
    i = plain = j;
  }
  out += Lower(sql.substr(plain));
  return out;
}

}  // namespace lum
