#include "lumapp/contracts/SqlLiterals.h"

#include <charconv>
#include <cmath>

#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"

namespace lum {

void AppendSqlText(std::string& out, std::string_view text) {
  if (!IsValidUtf8(text)) {
    Raise(err::TypeMismatch,
          "Type mismatch: the text is not valid UTF-8 and cannot be written as "
          "an SQL literal");
  }
  out += '\'';
  // Runs without a character to escape are copied in one piece.
  size_t from = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\'' && c != '\\' && c != '\0') continue;
    out.append(text.data() + from, i - from);
    out += c == '\'' ? "''" : c == '\\' ? "\\\\" : "\\0";
    from = i + 1;
  }
  out.append(text.data() + from, text.size() - from);
  out += '\'';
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
    Raise(err::TypeMismatch, "Type mismatch: an infinite or undefined number has no SQL literal");
  }
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

}  // namespace

void AppendSqlNumber(std::string& out, std::string_view number) {
  const std::string_view t = Trim(number);
  if (!ReadsAsSqlNumber(t)) {
    Raise(err::TypeMismatch, "Type mismatch: \"" + std::string(IsValidUtf8(t) ? t : "?") +
                                 "\" is not a number and cannot be written bare into SQL");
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

namespace {

void Digits(std::string& out, int32_t value, int width) {
  char buf[8];
  for (int i = width - 1; i >= 0; --i, value /= 10) buf[i] = char('0' + value % 10);
  out.append(buf, size_t(width));
}

void DatePart(std::string& out, const CivilDateTime& p) {
  Digits(out, p.year, 4);
  out += '-';
  Digits(out, p.month, 2);
  out += '-';
  Digits(out, p.day, 2);
}

void TimePart(std::string& out, const CivilDateTime& p) {
  Digits(out, p.hour, 2);
  out += ':';
  Digits(out, p.minute, 2);
  out += ':';
  Digits(out, p.second, 2);
}

}  // namespace

void AppendSqlDate(std::string& out, Date d) {
  out += '\'';
  DatePart(out, d.Parts());
  out += '\'';
}

void AppendSqlTime(std::string& out, Date d) {
  out += '\'';
  TimePart(out, d.Parts());
  out += '\'';
}

void AppendSqlDateTime(std::string& out, Date d) {
  const CivilDateTime p = d.Parts();
  out += '\'';
  DatePart(out, p);
  out += ' ';
  TimePart(out, p);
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
      Raise(err::TypeMismatch, "Type mismatch: the value is not a number");
  }
}

}  // namespace lum
