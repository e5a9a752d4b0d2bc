#include "lumapp/contracts/SqlLiterals.h"

#include <charconv>
#include <cmath>

#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"

namespace lum {

std::string SqlText(std::string_view text) {
  if (!IsValidUtf8(text)) {
    Raise(err::TypeMismatch,
          "Type mismatch: the text is not valid UTF-8 and cannot be written as "
          "an SQL literal");
  }
  std::string out;
  out.reserve(text.size() + 2);
  out += '\'';
  for (char c : text) {
    switch (c) {
      case '\'':
        out += "''";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        out += c;
    }
  }
  out += '\'';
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
    Raise(err::TypeMismatch, "Type mismatch: an infinite or undefined number has no SQL literal");
  }
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

}  // namespace

std::string SqlNumber(std::string_view number) {
  const std::string_view t = Trim(number);
  if (!ReadsAsSqlNumber(t)) {
    Raise(err::TypeMismatch, "Type mismatch: \"" + std::string(IsValidUtf8(t) ? t : "?") +
                                 "\" is not a number and cannot be written bare into SQL");
  }
  // A leading "+" is dropped: "1 - +2" is fine, but a bare "+" after another operator is not in
  // every dialect.
  return std::string(t.front() == '+' ? t.substr(1) : t);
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
      Raise(err::TypeMismatch, "Type mismatch: the value is not a number");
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
