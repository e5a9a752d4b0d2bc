#include "lumapp/base/Convert.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "lumapp/base/Failure.h"
#include "lumapp/base/Regional.h"
#include "lumapp/base/Text.h"
#include "base/Utf8.h"
#include "base/iso_dates.h"
#include "base/text_cursor.h"

namespace lum {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A text of 1 to 15 digits and nothing else, the usual form of a number in configuration text
// and catalogue columns, read directly (exactly: it is below 2^53); false for any other text.
bool ReadDigits(std::string_view t, double& out) {
  if (t.empty() || t.size() > 15) return false;
  int64_t v = 0;
  for (char c : t) {
    if (!IsDigit(c)) return false;
    v = v * 10 + (c - '0');
  }
  out = static_cast<double>(v);
  return true;
}

// Reads &H / &O digits; VB gives the 16-bit (then 32-bit) two's-complement reading.
bool ReadRadix(std::string_view digits, int base, double& out) {
  uint64_t v = 0;
  bool any = false;
  for (char c : digits) {
    int d;
    if (IsDigit(c))
      d = c - '0';
    else if (base == 16 && AsciiLower(c) >= 'a' && AsciiLower(c) <= 'f')
      d = AsciiLower(c) - 'a' + 10;
    else
      break;
    if (d >= base) break;
    any = true;
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    if (v > 0xFFFFFFFFull) return false;
  }
  if (!any) {
    out = 0;
    return true;
  }
  if (v <= 0xFFFF)
    out = static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(v)));
  else
    out = static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(v)));
  return true;
}

// Reads the number text `n` ([-]digits[.digits][e[+-]digits], at least one digit) into `out`. A
// magnitude too small to hold is zero with the text's sign; false when it is too large.
bool FromDecimal(std::string_view n, double& out) {
  const auto r = std::from_chars(n.data(), n.data() + n.size(), out);
  if (r.ec != std::errc::result_out_of_range) return true;
  // Out of range: below 1 means too small. The value is below 10^k, k the count of whole digits
  // after leading zeros plus the exponent, or the exponent less the zeros right after the point.
  size_t i = n[0] == '-' ? 1 : 0;
  int64_t whole = 0, zeros = 0;
  bool point = false, significant = false;
  for (; i < n.size() && n[i] != 'e' && n[i] != 'E'; ++i) {
    if (n[i] == '.') {
      point = true;
    } else if (!point) {
      significant = significant || n[i] != '0';
      whole += significant;
    } else if (!significant && whole == 0) {
      if (n[i] != '0') significant = true;
      else ++zeros;
    }
  }
  int64_t exponent = 0;
  if (i < n.size()) {
    size_t j = i + 1;
    const bool negative = j < n.size() && n[j] == '-';
    if (j < n.size() && (n[j] == '-' || n[j] == '+')) ++j;
    for (; j < n.size(); ++j) exponent = std::min<int64_t>(exponent * 10 + (n[j] - '0'), 1 << 30);
    if (negative) exponent = -exponent;
  }
  const int64_t k = whole > 0 ? whole + exponent : exponent - zeros;
  if (k > 0) return false;
  out = n[0] == '-' ? -0.0 : 0.0;
  return true;
}

// Checks the plain form of a number at the start of `t` ([+-]digits[.digits][e[+-]digits]);
// returns its length, 0 when there is none. `point` is the decimal separator.
size_t PlainNumberLength(std::string_view t, std::string_view point, std::string& canonical) {
  size_t i = 0;
  canonical.clear();
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    if (t[i] == '-') canonical += '-';
    ++i;
  }
  bool digits = false, seen = false;
  while (i < t.size()) {
    if (IsDigit(t[i])) {
      canonical += t[i++];
      digits = true;
    } else if (!seen && !point.empty() && t.substr(i, point.size()) == point) {
      canonical += '.';
      seen = true;
      i += point.size();
    } else {
      break;
    }
  }
  if (!digits) return 0;
  if (i < t.size() && (AsciiLower(t[i]) == 'e' || AsciiLower(t[i]) == 'd')) {
    size_t j = i + 1;
    std::string e = "e";
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) e += t[j++];
    bool edigits = false;
    while (j < t.size() && IsDigit(t[j])) {
      e += t[j++];
      edigits = true;
    }
    if (!edigits) return i;  // the number ends before the "e"
    canonical += e;
    i = j;
  }
  return i;
}


}  // namespace

double Val(std::string_view text) {
  double d = 0;
  if (ReadDigits(text, d)) return d;
  // Blanks, tabs and line feeds do not count anywhere.
  std::string s;
  s.reserve(text.size());
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n') s += c;
  if (s.size() >= 2 && s[0] == '&') {
    const char k = AsciiLower(s[1]);
    double out = 0;
    if (k == 'h') return ReadRadix(std::string_view(s).substr(2), 16, out) ? out : 0;
    if (k == 'o') return ReadRadix(std::string_view(s).substr(2), 8, out) ? out : 0;
  }
  std::string n;
  if (PlainNumberLength(s, ".", n) == 0) return 0;
  if (!FromDecimal(n, d)) return n[0] == '-' ? -HUGE_VAL : HUGE_VAL;
  return d;
}

double Val(const Variant& v) {
  if (v.IsText()) return Val(std::string_view(v.Text()));
  return ToDouble(v);
}

double ParseNumber(std::string_view text) {
  std::string_view t = Trim(text);
  if (double d = 0; ReadDigits(t, d)) return d;
  if (t.size() >= 2 && t[0] == '&') {
    const char k = AsciiLower(t[1]);
    double out = 0;
    const std::string_view digits = t.substr(2);
    const int base = k == 'h' ? 16 : (k == 'o' ? 8 : 0);
    if (base != 0 && !digits.empty()) {
      for (char c : digits) {
        const bool ok = base == 16 ? std::isxdigit(static_cast<unsigned char>(c)) != 0
                                   : (c >= '0' && c <= '7');
        if (!ok) Raise(err::TypeMismatch);
      }
      if (!ReadRadix(digits, base, out)) Raise(err::Overflow);
      return out;
    }
    Raise(err::TypeMismatch);
  }
  std::string n;
  const size_t len = PlainNumberLength(t, Regional::Current().DecimalSeparator, n);
  if (len == 0 || len != t.size()) Raise(err::TypeMismatch);
  double d = 0;
  if (!FromDecimal(n, d)) Raise(err::Overflow);
  return d;
}

bool ReadPlainNumber(std::string_view text, double& out) {
  const std::string_view t = Trim(text);
  std::string n;
  const size_t len = PlainNumberLength(t, ".", n);
  return len != 0 && len == t.size() && FromDecimal(n, out);
}

bool IsNumber(std::string_view text) {
  try {
    ParseNumber(text);
    return true;
  } catch (const Failure&) {
    return false;
  }
}

bool IsNumeric(const Variant& v) {
  switch (v.Type()) {
    case VarType::Empty:
    case VarType::Boolean: return true;
    case VarType::Text: return IsNumber(v.Text());
    default: return v.IsNumeric();
  }
}

double ToDouble(const Variant& v) {
  switch (v.Type()) {
    case VarType::Empty: return 0;
    case VarType::Null: Raise(err::InvalidUseOfNull);
    case VarType::Text: return ParseNumber(v.Text());
    case VarType::Byte: return v.Byte();
    case VarType::Int16: return v.Int16();
    case VarType::Int32: return v.Int32();
    case VarType::Single: return v.Single();
    case VarType::Double: return v.Double();
    case VarType::Date: return v.Date().Serial();
    case VarType::Boolean: return v.Boolean() ? -1 : 0;
    default: Raise(err::TypeMismatch);
  }
}

float ToSingle(const Variant& v) {
  const double d = ToDouble(v);
  if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) Raise(err::Overflow);
  return static_cast<float>(d);
}

int64_t RoundToWhole(double d, int64_t lo, int64_t hi) {
  // A whole number in range, the usual case, needs no rounding.
  if (d >= -9223372036854775808.0 && d < 9223372036854775808.0) {
    const auto v = static_cast<int64_t>(d);
    if (static_cast<double>(v) == d && v >= lo && v <= hi) return v;
  }
  if (!std::isfinite(d)) Raise(err::Overflow);
  const double r = std::nearbyint(d);  // the default rounding mode: halves to even
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  if (r < -9223372036854775808.0 || r >= 9223372036854775808.0) Raise(err::Overflow);
  const auto v = static_cast<int64_t>(r);
  if (v < lo || v > hi) Raise(err::Overflow);
  return v;
}

namespace {
template <class T>
T RoundChecked(double d) {
  return static_cast<T>(
      RoundToWhole(d, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}
}  // namespace

uint8_t RoundToByte(double d) { return RoundChecked<uint8_t>(d); }
int16_t RoundToInt16(double d) { return RoundChecked<int16_t>(d); }
int32_t RoundToInt32(double d) { return RoundChecked<int32_t>(d); }

uint8_t ToByte(const Variant& v) {
  if (v.Type() == VarType::Byte) return v.Byte();
  return RoundToByte(ToDouble(v));
}
int16_t ToInt16(const Variant& v) {
  if (v.Type() == VarType::Int16) return v.Int16();
  return RoundToInt16(ToDouble(v));
}
int32_t ToInt32(const Variant& v) {
  if (v.Type() == VarType::Int32) return v.Int32();
  return RoundToInt32(ToDouble(v));
}

bool ParseBoolean(std::string_view text) {
  const std::string_view t = Trim(text);
  if (EqualsNoCase(t, "True")) return true;
  if (EqualsNoCase(t, "False")) return false;
  return ParseNumber(t) != 0;  // type mismatch when not a number either
}

bool ToBoolean(const Variant& v) {
  switch (v.Type()) {
    case VarType::Boolean: return v.Boolean();
    case VarType::Null: Raise(err::InvalidUseOfNull);
    case VarType::Text: return ParseBoolean(v.Text());
    case VarType::Empty: return false;
    case VarType::Object:
    case VarType::Missing: Raise(err::TypeMismatch);
    default: return ToDouble(v) != 0;
  }
}

namespace {

using Scan = text_cursor::Cursor;

// Reads "H:mm[:ss][ AM|PM]" at the cursor.
bool ReadTime(Scan& sc, int32_t& h, int32_t& m, int32_t& s) {
  int d;
  h = m = s = 0;
  if (!sc.Number(h, d, 2)) return false;
  if (!sc.Sep(":")) return false;
  if (!sc.Number(m, d, 2) || d != 2) return false;
  if (sc.Sep(":") && (!sc.Number(s, d, 2) || d != 2)) return false;
  sc.Blanks();
  const std::string_view rest = sc.s.substr(sc.i);
  if (rest.size() >= 2) {
    const bool am = EqualsNoCase(rest.substr(0, 2), "AM");
    const bool pm = EqualsNoCase(rest.substr(0, 2), "PM");
    if (am || pm) {
      if (h < 1 || h > 12) return false;
      if (am && h == 12) h = 0;
      if (pm && h != 12) h += 12;
      sc.i += 2;
    }
  }
  return h < 24 && m < 60 && s < 60;
}

int32_t FullYear(int32_t y, int digits) {
  if (digits > 2) return y;
  return y < 30 ? 2000 + y : 1900 + y;
}

// The order of day, month and year in the regional short-date pattern.
std::string FieldOrder(const std::string& pattern) {
  std::string order;
  for (char c : pattern) {
    const char k = c == 'd' ? 'd' : (c == 'M' ? 'M' : (c == 'y' ? 'y' : 0));
    if (k && order.find(k) == std::string::npos) order += k;
  }
  return order.size() == 3 ? order : "dMy";
}

bool ReadDatePart(Scan& sc, const std::string& order, int32_t& y, int32_t& mo, int32_t& d) {
  const size_t start = sc.i;
  int digits;
  // ISO year-month-day first.
  int32_t a;
  if (sc.Number(a, digits, 4) && digits == 4 && sc.Sep("-")) {
    int dm, dd;
    if (sc.Number(mo, dm, 2) && sc.Sep("-") && sc.Number(d, dd, 2)) {
      y = a;
      return true;
    }
    return false;
  }
  sc.i = start;
  int32_t v[3];
  int dg[3];
  for (int k = 0; k < 3; ++k) {
    if (k > 0 && !sc.Sep("/-.")) return false;
    if (!sc.Number(v[k], dg[k], order[static_cast<size_t>(k)] == 'y' ? 4 : 2)) return false;
  }
  for (int k = 0; k < 3; ++k) {
    switch (order[static_cast<size_t>(k)]) {
      case 'd': d = v[k]; break;
      case 'M': mo = v[k]; break;
      default: y = FullYear(v[k], dg[k]); break;
    }
  }
  return true;
}

}  // namespace

Date ParseDate(std::string_view text) {
  Scan sc{Trim(text)};
  const std::string order = FieldOrder(Regional::Current().ShortDate);
  int32_t y = 1899, mo = 12, d = 30, h = 0, mi = 0, s = 0;
  const size_t start = sc.i;
  if (ReadDatePart(sc, order, y, mo, d)) {
    if (!sc.Done()) {
      if (!sc.Sep(" T")) Raise(err::TypeMismatch);
      sc.Blanks();
      if (!ReadTime(sc, h, mi, s)) Raise(err::TypeMismatch);
    }
  } else {
    sc.i = start;
    if (!ReadTime(sc, h, mi, s)) Raise(err::TypeMismatch);
  }
  sc.Blanks();
  if (!sc.Done() || !Date::Valid(y, mo, d, h, mi, s)) Raise(err::TypeMismatch);
  return Date::FromParts(y, mo, d, h, mi, s);
}

Date ToDate(const Variant& v) {
  switch (v.Type()) {
    case VarType::Date: return v.Date();
    case VarType::Null: Raise(err::InvalidUseOfNull);
    case VarType::Text: return ParseDate(v.Text());
    case VarType::Empty: return Date(0);
    case VarType::Object:
    case VarType::Missing: Raise(err::TypeMismatch);
    default: {
      const double serial = ToDouble(v);
      if (!Date::InRange(serial)) Raise(err::Overflow);
      return Date(serial);
    }
  }
}

std::string ToText(const Variant& v) {
  if (v.IsNull()) Raise(err::InvalidUseOfNull);
  return v.ToText();
}

std::string ToText(Variant&& v) {
  if (v.IsNull()) Raise(err::InvalidUseOfNull);
  return std::move(v).ToText();
}

std::string NumberText(double d, int significant) {
  if (d == 0) return "0";
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, significant);
  std::string t(buf, r.ptr);
  for (char& c : t)
    if (c == 'e') c = 'E';
  if (auto at = t.find('.'); at != std::string::npos)
    t.replace(at, 1, Regional::Current().DecimalSeparator);
  return t;
}

namespace {
void Pad(std::string& out, int32_t v, int width) { AppendPadded(out, v, width); }

// Formats with the pattern letters of Regional (d dd M MM yy yyyy H HH h hh m mm s ss tt).
std::string Format(const std::string& pattern, const CivilDateTime& c) {
  std::string out;
  for (size_t i = 0; i < pattern.size();) {
    const char ch = pattern[i];
    size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == ch) ++run;
    const int w = run >= 2 ? 2 : 1;
    switch (ch) {
      case 'd': Pad(out, c.day, w); break;
      case 'M': Pad(out, c.month, w); break;
      case 'y':
        if (run >= 3)
          Pad(out, c.year, 4);
        else
          Pad(out, c.year % 100, 2);
        break;
      case 'H': Pad(out, c.hour, w); break;
      case 'h': Pad(out, c.hour % 12 == 0 ? 12 : c.hour % 12, w); break;
      case 'm': Pad(out, c.minute, w); break;
      case 's': Pad(out, c.second, w); break;
      case 't': out += c.hour < 12 ? "AM" : "PM"; break;
      default: out.append(run, ch); break;
    }
    i += run;
  }
  return out;
}
}  // namespace

std::string DateText(Date d) {
  const Regional& r = Regional::Current();
  const CivilDateTime c = d.Parts();
  if (!c.HasDate()) return Format(r.TimeFormat, c);  // day 0: a time alone (also midnight)
  if (!c.HasTime()) return Format(r.ShortDate, c);
  return Format(r.ShortDate, c) + " " + Format(r.TimeFormat, c);
}

}  // namespace lum
