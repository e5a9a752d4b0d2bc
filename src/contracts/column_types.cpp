#include "column_types.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "lumapp/contracts/AdoEnums.h"
#include "base/Utf8.h"

namespace lum::db {

namespace {

bool Contains(std::string_view hay, std::string_view needle) {
  return hay.find(needle) != std::string_view::npos;
}

int32_t Clamp32(int64_t v) {
  return v > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                 : static_cast<int32_t>(v);
}

}  // namespace

ColumnType TypeFromDeclaration(std::string_view decl) {
  // Words before the parenthesis, upper-cased, and the numbers inside it. Every result set reads
  // its columns' types through here, so short declarations are upper-cased on the stack and only
  // what the rules below look at is kept: the first two words, whether any word is UNSIGNED, and
  // the first two numbers.
  char small[64];
  std::string large;
  char* up = small;
  if (decl.size() > sizeof small) {
    large.resize(decl.size());
    up = large.data();
  }
  for (size_t i = 0; i < decl.size(); ++i) up[i] = AsciiUpper(decl[i]);
  const std::string_view upper(up, decl.size());
  std::string_view firstWords[2];
  size_t wordCount = 0;
  bool isUnsigned = false;
  const auto addWords = [&](std::string_view part) {
    for (size_t i = 0; i < part.size();) {
      while (i < part.size() && part[i] == ' ') ++i;
      size_t j = i;
      while (j < part.size() && part[j] != ' ') ++j;
      if (j > i) {
        const std::string_view w = part.substr(i, j - i);
        if (wordCount < 2) firstWords[wordCount] = w;
        ++wordCount;
        if (w == "UNSIGNED") isUnsigned = true;
      }
      i = j;
    }
  };
  int64_t firstArgs[2] = {-1, 0};
  size_t argCount = 0;
  std::string_view u = upper;
  const size_t paren = u.find('(');
  addWords(u.substr(0, paren));
  if (paren != std::string_view::npos) {
    std::string_view rest = u.substr(paren + 1);
    const char* p = rest.data();
    const char* end = p + rest.size();
    while (p < end && *p != ')') {
      while (p < end && (*p == ' ' || *p == ',')) ++p;
      int64_t v = 0;
      auto r = std::from_chars(p, end, v);
      if (r.ec != std::errc()) break;
      if (argCount < 2) firstArgs[argCount] = v;
      ++argCount;
      p = r.ptr;
    }
    // Words after the parenthesis ("INT(11) UNSIGNED").
    const size_t close = rest.find(')');
    if (close != std::string_view::npos) addWords(rest.substr(close + 1));
  }
  ColumnType t;
  if (wordCount == 0) return t;
  const std::string_view base = firstWords[0];
  const int64_t arg0 = firstArgs[0];

  auto text = [&](int type, int64_t size) {
    t.Type = type;
    t.Size = size < 0 ? 0 : Clamp32(size);
    return t;
  };
  if (base == "BOOLEAN" || base == "BOOL" || (base == "TINYINT" && arg0 == 1) ||
      (base == "BIT" && arg0 <= 1)) {
    t.Type = adBoolean;
    t.Size = 2;
    t.Kind = ValueKind::Boolean;
    return t;
  }
  if (base == "TINYINT") return t.Type = isUnsigned ? adUnsignedTinyInt : adTinyInt, t.Size = 1, t;
  if (base == "SMALLINT" || base == "YEAR")
    return t.Type = isUnsigned ? adUnsignedSmallInt : adSmallInt, t.Size = 2, t;
  if (base == "INT" || base == "INTEGER" || base == "MEDIUMINT")
    return t.Type = isUnsigned ? adUnsignedInt : adInteger, t.Size = 4, t;
  if (base == "BIGINT") return t.Type = isUnsigned ? adUnsignedBigInt : adBigInt, t.Size = 8, t;
  if (base == "FLOAT") return t.Type = adSingle, t.Size = 4, t;
  if (base == "DOUBLE" || base == "REAL") return t.Type = adDouble, t.Size = 8, t;
  if (base == "DECIMAL" || base == "NUMERIC" || base == "DEC" || base == "FIXED") {
    t.Type = adNumeric;
    t.Precision = static_cast<uint8_t>(arg0 < 0 ? 10 : std::min<int64_t>(arg0, 65));
    t.Scale = static_cast<uint8_t>(argCount < 2 ? 0 : std::min<int64_t>(firstArgs[1], 38));
    t.Size = 19;
    t.Kind = ValueKind::Decimal;
    return t;
  }
  if (base == "DATE") return t.Type = adDBDate, t.Size = 16, t.Kind = ValueKind::Date, t;
  if (base == "DATETIME" || base == "TIMESTAMP")
    return t.Type = adDBTimeStamp, t.Size = 16, t.Kind = ValueKind::DateTime, t;
  if (base == "TIME") return t.Type = adDBTime, t.Size = 16, t.Kind = ValueKind::Time, t;
  if (base == "CHAR" || base == "NCHAR" || base == "NATIONAL" ||
      (base == "CHARACTER" && !(wordCount > 1 && firstWords[1] == "VARYING"))) {
    return text(adWChar, arg0 < 0 ? 1 : arg0);
  }
  if (base == "VARCHAR" || base == "NVARCHAR" || base == "CHARACTER" || base == "VARCHAR2")
    return text(adVarWChar, arg0);
  if (base == "TEXT" || base == "TINYTEXT" || base == "MEDIUMTEXT" || base == "LONGTEXT" ||
      base == "CLOB" || base == "JSON") {
    t.Long = true;
    return text(adVarWChar, 0);
  }
  if (base == "ENUM" || base == "SET") return text(adVarWChar, 0);
  if (base == "BINARY" || base == "VARBINARY") {
    t.Kind = ValueKind::Binary;
    return text(adVarBinary, arg0);
  }
  if (base == "BLOB" || base == "TINYBLOB" || base == "MEDIUMBLOB" || base == "LONGBLOB") {
    t.Kind = ValueKind::Binary;
    t.Long = true;
    return text(adLongVarBinary, 0);
  }
  // Any other name, by SQLite's affinity rules.
  if (Contains(upper, "INT")) return t.Type = adInteger, t.Size = 4, t;
  if (Contains(upper, "CHAR") || Contains(upper, "CLOB") || Contains(upper, "TEXT"))
    return text(adVarWChar, arg0);
  if (Contains(upper, "BLOB")) return t.Kind = ValueKind::Binary, text(adLongVarBinary, 0);
  if (Contains(upper, "REAL") || Contains(upper, "FLOA") || Contains(upper, "DOUB"))
    return t.Type = adDouble, t.Size = 8, t;
  return t;
}

ColumnInfo MakeColumn(std::string name, const ColumnType& type, bool nullable, bool key) {
  ColumnInfo c;
  c.Name = std::move(name);
  c.Type = type.Type;
  c.DefinedSize = type.Size;
  c.Precision = type.Precision;
  c.NumericScale = type.Scale;
  int a = adFldUpdatable;
  if (nullable) a |= adFldIsNullable | adFldMayBeNull;
  if (key) a |= adFldKeyColumn;
  if (type.Long) a |= adFldLong;
  switch (type.Type) {
    case adVarWChar:
    case adVarBinary:
    case adLongVarBinary:
    case adVarChar:
      break;
    default:
      a |= adFldFixed;
  }
  c.Attributes = a;
  return c;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads up to `maxDigits` digits (at least one).
bool ReadNumber(std::string_view s, size_t& i, int maxDigits, int32_t& out) {
  int n = 0;
  out = 0;
  while (i < s.size() && IsDigit(s[i]) && n < maxDigits) out = out * 10 + (s[i++] - '0'), ++n;
  return n > 0;
}

bool IsDelimiter(char c) {
  return !IsDigit(c) && c != ' ' && static_cast<unsigned char>(c) < 0x80 && c > ' ';
}

// "HH:MM[:SS[.fff]]" from s[i]; hours up to `maxHourDigits` digits.
bool ReadTime(std::string_view s, size_t& i, int maxHourDigits, int32_t& h, int32_t& m,
              int32_t& sec, double& frac) {
  if (!ReadNumber(s, i, maxHourDigits, h)) return false;
  if (i >= s.size() || !IsDelimiter(s[i])) return false;
  ++i;
  if (!ReadNumber(s, i, 2, m)) return false;
  sec = 0;
  frac = 0;
  if (i < s.size() && IsDelimiter(s[i]) && i + 1 < s.size() && IsDigit(s[i + 1])) {
    ++i;
    if (!ReadNumber(s, i, 2, sec)) return false;
    if (i < s.size() && s[i] == '.') {
      ++i;
      double scale = 0.1;
      while (i < s.size() && IsDigit(s[i])) frac += (s[i++] - '0') * scale, scale /= 10;
    }
  }
  return m < 60 && sec < 60;
}

// The plain forms "YYYY-M[M]-D[D]" and the same with " HH:MM:SS" (dates from 1900 on), read
// without the general parser. False when the text has another form or is not a valid date; the
// general parser then decides.
bool PlainDateText(std::string_view s, ValueKind kind, Date& out) {
  const size_t n = s.size();
  if (n < 8 || n > 19) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  auto dig = [p](size_t i) { return static_cast<unsigned>(p[i] - '0'); };
  if (dig(0) > 9 || dig(1) > 9 || dig(2) > 9 || dig(3) > 9 || p[4] != '-') return false;
  const auto y = static_cast<int32_t>(dig(0) * 1000 + dig(1) * 100 + dig(2) * 10 + dig(3));
  size_t i = 5;
  // One or two digits, then `end` (0: the end of the text or a space).
  auto part = [&](int32_t& v, unsigned char end) {
    if (i >= n || dig(i) > 9) return false;
    v = static_cast<int32_t>(dig(i++));
    if (i < n && dig(i) <= 9) v = v * 10 + static_cast<int32_t>(dig(i++));
    if (end) return i < n && p[i++] == end;
    return i == n || p[i] == ' ';
  };
  int32_t mo, d, h = 0, mi = 0, sec = 0;
  if (!part(mo, '-') || !part(d, 0)) return false;
  const bool hasTime = i < n;
  if (hasTime) {
    if (n - i != 9) return false;
    ++i;
    auto two = [&](int32_t& v, unsigned char end) {
      if (dig(i) > 9 || dig(i + 1) > 9) return false;
      v = static_cast<int32_t>(dig(i) * 10 + dig(i + 1));
      i += 2;
      return !end || p[i++] == end;
    };
    if (!two(h, ':') || !two(mi, ':') || !two(sec, 0)) return false;
  }
  if (y < 1900 || !Date::Valid(y, mo, d, h, mi, sec)) return false;
  if (kind == ValueKind::Time)
    out = Date((h * 3600.0 + mi * 60.0 + sec) / 86400.0);
  else if (kind == ValueKind::Date || !hasTime)
    out = Date(static_cast<double>(CivilDays(y, mo, d)));
  else
    out =
        Date(static_cast<double>(CivilDays(y, mo, d)) + (h * 3600.0 + mi * 60.0 + sec) / 86400.0);
  return true;
}

}  // namespace

DateTextResult ParseDateText(std::string_view s, ValueKind kind, Date& out) {
  if (PlainDateText(s, kind, out)) return DateTextResult::Ok;
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  size_t i = 0;
  int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  double frac = 0;
  // A time alone (TIME columns), possibly negative or above 24 hours.
  const bool looksLikeDate = s.size() >= 8 && IsDigit(s[0]) && IsDigit(s[1]) && IsDigit(s[2]) &&
                             IsDigit(s[3]) && IsDelimiter(s[4]);
  if (kind == ValueKind::Time && !looksLikeDate) {
    bool negative = false;
    if (i < s.size() && s[i] == '-') negative = true, ++i;
    if (!ReadTime(s, i, 3, h, mi, sec, frac) || i != s.size()) return DateTextResult::Invalid;
    double serial = (h * 3600.0 + mi * 60.0 + sec + frac) / 86400.0;
    out = Date(negative ? -serial : serial);
    return DateTextResult::Ok;
  }
  if (!looksLikeDate) return DateTextResult::Invalid;
  if (!ReadNumber(s, i, 4, y) || i >= s.size() || !IsDelimiter(s[i++])) {
    return DateTextResult::Invalid;
  }
  if (!ReadNumber(s, i, 2, mo) || i >= s.size() || !IsDelimiter(s[i++])) {
    return DateTextResult::Invalid;
  }
  if (!ReadNumber(s, i, 2, d)) return DateTextResult::Invalid;
  bool hasTime = false;
  if (i < s.size()) {
    if (s[i] != ' ' && s[i] != 'T') return DateTextResult::Invalid;
    ++i;
    if (!ReadTime(s, i, 2, h, mi, sec, frac) || i != s.size()) return DateTextResult::Invalid;
    hasTime = true;
  }
  if (y == 0 && mo == 0 && d == 0) return DateTextResult::Zero;
  if (!Date::Valid(y, mo, d, h, mi, sec)) return DateTextResult::Invalid;
  if (kind == ValueKind::Time) {
    out = Date((h * 3600.0 + mi * 60.0 + sec) / 86400.0);
  } else if (kind == ValueKind::Date || !hasTime) {
    out = Date::FromParts(y, mo, d);
  } else {
    out = Date::FromParts(y, mo, d, h, mi, sec);
  }
  return DateTextResult::Ok;
}

size_t WriteDecimal(char* buf, double value, int scale) {
  if (scale > 38) scale = 38;
  auto r = std::to_chars(buf, buf + kDecimalBuffer, value, std::chars_format::fixed, scale);
  if (r.ec != std::errc()) {
    r = std::to_chars(buf, buf + kDecimalBuffer, value);  // beyond the buffer: shortest form
  }
  size_t n = static_cast<size_t>(r.ptr - buf);
  // No "-0.00": a negative value that rounds to zero is zero.
  if (n > 1 && buf[0] == '-' &&
      std::string_view(buf + 1, n - 1).find_first_not_of("0.") == std::string_view::npos) {
    std::memmove(buf, buf + 1, --n);
  }
  return n;
}

size_t WriteDecimal(char* buf, int64_t value, int scale) {
  if (scale > 38) scale = 38;
  auto r = std::to_chars(buf, buf + kDecimalBuffer, value);
  size_t n = static_cast<size_t>(r.ptr - buf);
  if (scale > 0) {
    buf[n++] = '.';
    std::memset(buf + n, '0', static_cast<size_t>(scale));
    n += static_cast<size_t>(scale);
  }
  return n;
}

bool ReadServerDecimal(std::string_view s, double& out) {
  size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
  const size_t first = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  if (i == first) return false;
  if (i < s.size()) {
    if (s[i++] != '.' || i == s.size()) return false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i != s.size()) return false;
  }
  double v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  out = v;
  return true;
}

double RoundedDecimal(double value, int scale) {
  static constexpr double kTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (scale >= 0 && scale <= 22 && std::isfinite(value)) {
    const double p = kTen[scale];  // exact
    const double x = value * p;
    if (std::fabs(x) < 4503599627370496.0) {  // 2^52: x - r below is exact
      // Adding and taking away 2^52 rounds to a whole number, halves to even, as nearbyint.
      const double big = x < 0 ? -4503599627370496.0 : 4503599627370496.0;
      const double r = (x + big) - big;
      const double t = x - r;
      // x is the exact product plus an error under half a unit of x's last place, and t a
      // multiple of that unit: unless t is exactly one half, r is the exact product rounded to
      // the nearest whole, i.e. the digits the text would show. r / p then rounds that decimal
      // once, as reading the text does.
      if (std::fabs(t) != 0.5) return r == 0 ? 0.0 : r / p;
    }
  }
  char buf[kDecimalBuffer];
  const size_t n = WriteDecimal(buf, value, scale);
  double out = 0;
  std::from_chars(buf, buf + n, out);
  return out;
}

std::string DecimalText(double value, int scale) {
  char buf[kDecimalBuffer];
  return std::string(buf, WriteDecimal(buf, value, scale));
}

std::string DecimalText(int64_t value, int scale) {
  char buf[kDecimalBuffer];
  return std::string(buf, WriteDecimal(buf, value, scale));
}

}  // namespace lum::db
