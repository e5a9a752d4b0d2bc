#include "lumapp/base/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "lumapp/base/Convert.h"
#include "lumapp/base/Text.h"
#include "base/Utf8.h"
#include "base/iso_dates.h"
#include "base/text_cursor.h"

namespace lum {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// ---------------------------------------------------------------------------------------------
// Numbers

struct NumberPattern {
  std::string prefix, suffix;
  int minInteger = 0;   // "0" places before the point
  int minDecimals = 0;  // "0" places after the point
  int maxDecimals = 0;  // "0" and "#" places after the point
  bool grouping = false;
  bool percent = false;
  bool general = false;  // no placeholder: the plain form
};

// The sections of a pattern, cut at ";" outside quotes.
std::vector<std::string_view> Sections(std::string_view p) {
  std::vector<std::string_view> out;
  size_t start = 0;
  bool quoted = false;
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] == '"') quoted = !quoted;
    if (!quoted && p[i] == '\\') ++i;
    else if (!quoted && p[i] == ';') {
      out.push_back(p.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(p.substr(std::min(start, p.size())));
  return out;
}

NumberPattern ParsePattern(std::string_view p) {
  NumberPattern np;
  bool inNumber = false, afterNumber = false, afterPoint = false, any = false;
  for (size_t i = 0; i < p.size(); ++i) {
    const char c = p[i];
    std::string literal;
    if (c == '"') {
      const size_t end = p.find('"', i + 1);
      literal = std::string(p.substr(i + 1, (end == std::string_view::npos ? p.size() : end) - i - 1));
      i = end == std::string_view::npos ? p.size() : end;
    } else if (c == '\\' && i + 1 < p.size()) {
      literal = std::string(1, p[++i]);
    } else if (!afterNumber && (c == '0' || c == '#')) {
      inNumber = any = true;
      if (afterPoint) {
        ++np.maxDecimals;
        if (c == '0') np.minDecimals = np.maxDecimals;
      } else if (c == '0') {
        ++np.minInteger;
      }
      continue;
    } else if (!afterNumber && c == '.' && !afterPoint) {
      inNumber = any = afterPoint = true;
      continue;
    } else if (!afterNumber && c == ',' && inNumber && !afterPoint) {
      np.grouping = true;
      continue;
    } else {
      literal = std::string(1, c);
      if (c == '%') np.percent = true;
    }
    if (inNumber) afterNumber = true;
    (afterNumber ? np.suffix : np.prefix) += literal;
  }
  np.general = !any;
  return np;
}

// The digits of |value| rounded half away from zero to `decimals` places: integer and fraction.
// The value is first taken to fifteen significant digits, as a person reads it: 64.094999999999985
// (what 64.095 becomes through arithmetic) shows as 64.10, and the digits a double holds past
// the fifteenth are not shown as if they were data.
void RoundedDigits(double value, int decimals, std::string& integer, std::string& fraction) {
  char buf[64];
  const auto r =
      std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
  // buf holds d.dddddddddddddde±x: fifteen digits and the power of ten of the first one.
  const std::string_view text(buf, static_cast<size_t>(r.ptr - buf));
  const size_t e = text.find('e');
  std::string digits;
  digits += text[0];
  digits.append(text.substr(2, e - 2));
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int power = 0;
  const char* at = text.data() + e + 1;
  if (*at == '+') ++at;
  std::from_chars(at, text.data() + text.size(), power);
  if (power >= 0) {
    const size_t whole = static_cast<size_t>(power) + 1;
    integer = digits.substr(0, std::min(whole, digits.size()));
    integer.append(whole - integer.size(), '0');
    fraction = digits.size() > whole ? digits.substr(whole) : std::string();
  } else {
    integer = "0";
    fraction = std::string(static_cast<size_t>(-power - 1), '0') + digits;
  }
  if (static_cast<int>(fraction.size()) > decimals) {
    const bool up = fraction[static_cast<size_t>(decimals)] >= '5';
    fraction.resize(static_cast<size_t>(decimals));
    if (up) {
      std::string all = integer + fraction;
      int i = static_cast<int>(all.size()) - 1;
      for (; i >= 0; --i) {
        if (all[static_cast<size_t>(i)] == '9') {
          all[static_cast<size_t>(i)] = '0';
        } else {
          ++all[static_cast<size_t>(i)];
          break;
        }
      }
      if (i < 0) all.insert(all.begin(), '1');
      integer = all.substr(0, all.size() - fraction.size());
      fraction = all.substr(all.size() - fraction.size());
    }
  }
  while (integer.size() > 1 && integer[0] == '0') integer.erase(0, 1);
}

std::string Grouped(const std::string& integer, const std::string& sep) {
  std::string out;
  const size_t n = integer.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += sep;
    out += integer[i];
  }
  return out;
}

std::string NamedPattern(std::string_view p) {
  if (EqualsNoCase(p, "General Number")) return "";
  if (EqualsNoCase(p, "Fixed")) return "0.00";
  if (EqualsNoCase(p, "Standard")) return "#,##0.00";
  if (EqualsNoCase(p, "Percent")) return "0.00%";
  return std::string(p);
}

// The plain form: up to fifteen significant digits, the regional decimal separator.
std::string PlainText(double d, const Regional& regional) {
  if (d == 0) return "0";
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15);
  std::string t(buf, r.ptr);
  for (char& c : t)
    if (c == 'e') c = 'E';
  if (auto at = t.find('.'); at != std::string::npos) t.replace(at, 1, regional.DecimalSeparator);
  return t;
}

}  // namespace

std::string FormatNumber(double value, std::string_view pattern, const Regional& regional) {
  if (!std::isfinite(value)) return PlainText(value, regional);
  const std::string named = NamedPattern(pattern);
  std::vector<std::string_view> sections = Sections(named);
  const bool negative = value < 0;
  std::string_view section = sections[0];
  const bool ownNegative = negative && sections.size() > 1 && !sections[1].empty();
  if (ownNegative) section = sections[1];
  const NumberPattern np = ParsePattern(section);
  if (np.general) return np.prefix + PlainText(value, regional) + np.suffix;
  const double shown = np.percent ? value * 100 : value;
  std::string integer, fraction;
  RoundedDigits(shown, np.maxDecimals, integer, fraction);
  while (static_cast<int>(fraction.size()) > np.minDecimals && !fraction.empty() &&
         fraction.back() == '0')
    fraction.pop_back();
  while (static_cast<int>(fraction.size()) < np.minDecimals) fraction += '0';
  if (integer == "0" && np.minInteger == 0) integer.clear();
  while (static_cast<int>(integer.size()) < np.minInteger) integer.insert(integer.begin(), '0');
  const bool zero = integer.find_first_not_of('0') == std::string::npos &&
                    fraction.find_first_not_of('0') == std::string::npos;
  std::string out = np.prefix;
  if (negative && !ownNegative && !zero) out += '-';
  out += np.grouping ? Grouped(integer, regional.GroupSeparator) : integer;
  if (!fraction.empty()) out += regional.DecimalSeparator + fraction;
  if (out.size() == np.prefix.size() + ((negative && !ownNegative && !zero) ? 1 : 0)) out += '0';
  return out + np.suffix;
}

bool ReadNumber(std::string_view text, double& out, const Regional& regional) {
  std::string_view t = Trim(text);
  std::string plain;
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    if (t[i] == '-') plain += '-';
    ++i;
  }
  const std::string& point = regional.DecimalSeparator;
  const std::string& group = regional.GroupSeparator;
  // A group separator that is a kind of blank is also typed as a plain blank.
  const bool blankGroup = group == " " || group == "\xC2\xA0" || group == "\xE2\x80\xAF";
  const auto at = [&](std::string_view sep) {
    return !sep.empty() && t.substr(i, sep.size()) == sep;
  };
  int groupDigits = -1;  // digits since the last group separator; -1 before any
  int integerDigits = 0, firstGroup = 0;
  bool grouped = false;
  while (i < t.size()) {
    if (IsDigit(t[i])) {
      plain += t[i++];
      ++integerDigits;
      if (grouped) ++groupDigits;
      continue;
    }
    size_t len = 0;
    if (at(group) && group != point) len = group.size();
    else if (blankGroup && t[i] == ' ') len = 1;
    if (len == 0) break;
    if (integerDigits == 0) return false;
    if (!grouped) {
      firstGroup = integerDigits;
      if (firstGroup > 3) return false;
      grouped = true;
    } else if (groupDigits != 3) {
      return false;
    }
    groupDigits = 0;
    i += len;
  }
  if (grouped && groupDigits != 3) return false;
  int decimals = 0;
  if (at(point)) {
    i += point.size();
    plain += '.';
    while (i < t.size() && IsDigit(t[i])) {
      plain += t[i++];
      ++decimals;
    }
  }
  if (integerDigits + decimals == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) plain += t[i++];
    int exp = 0;
    while (i < t.size() && IsDigit(t[i])) {
      plain += t[i++];
      ++exp;
    }
    if (exp == 0) return false;
  }
  if (i != t.size()) return false;
  // The plain reader takes a number too small to hold as zero and refuses one too large.
  double d = 0;
  if (!ReadPlainNumber(plain, d) || !std::isfinite(d)) return false;
  out = d;
  return true;
}

namespace {

// ---------------------------------------------------------------------------------------------
// Dates

struct Token {
  char kind;  // 'd' day, 'M' month, 'y' year, 'H' hour, 'm' minute, 's' second, 't' AM/PM, 0 text
  int width;  // letters in the run
  std::string text;
};

// The pattern cut into date and time parts and copied text; decides month or minute for "m".
std::vector<Token> Tokens(std::string_view p) {
  std::vector<Token> out;
  for (size_t i = 0; i < p.size();) {
    const char c = p[i];
    if (c == '"' || c == '\'') {
      const size_t end = p.find(c, i + 1);
      const size_t stop = end == std::string_view::npos ? p.size() : end;
      out.push_back({0, 0, std::string(p.substr(i + 1, stop - i - 1))});
      i = stop + 1;
      continue;
    }
    if (c == '\\' && i + 1 < p.size()) {
      out.push_back({0, 0, std::string(1, p[i + 1])});
      i += 2;
      continue;
    }
    if ((c == 'A' || c == 'a') && (p.substr(i, 5) == "AM/PM" || p.substr(i, 5) == "am/pm")) {
      out.push_back({'t', 5, {}});
      i += 5;
      continue;
    }
    size_t run = 1;
    while (i + run < p.size() && p[i + run] == c) ++run;
    const int w = static_cast<int>(run);
    switch (c) {
      case 'd': out.push_back({'d', w, {}}); break;
      case 'M': out.push_back({'M', w, {}}); break;
      case 'm': out.push_back({'m', w, {}}); break;  // decided below
      case 'y': out.push_back({'y', w, {}}); break;
      case 'h': out.push_back({'h', w, {}}); break;
      case 'H': out.push_back({'H', w, {}}); break;
      case 'n': out.push_back({'n', w, {}}); break;
      case 's': out.push_back({'s', w, {}}); break;
      case 't': out.push_back({'t', w, {}}); break;
      default: out.push_back({0, 0, std::string(p.substr(i, run))}); break;
    }
    i += run;
  }
  const bool twelve = [&] {
    for (const Token& t : out)
      if (t.kind == 't') return true;
    return false;
  }();
  // "m" right after an hour or right before a second is the minute; otherwise the month.
  char last = 0;
  for (size_t k = 0; k < out.size(); ++k) {
    Token& t = out[k];
    if (t.kind == 0) continue;
    if (t.kind == 'm') {
      char next = 0;
      for (size_t j = k + 1; j < out.size() && !next; ++j) next = out[j].kind;
      t.kind = (last == 'h' || last == 'H' || next == 's') ? 'n' : 'M';
    }
    if (t.kind == 'h' || t.kind == 'H') t.kind = twelve ? 'h' : 'H';
    last = t.kind;
  }
  return out;
}

bool HasKind(const std::vector<Token>& ts, const char* kinds) {
  for (const Token& t : ts)
    if (t.kind && std::strchr(kinds, t.kind)) return true;
  return false;
}

void Pad(std::string& out, int32_t v, int width) { AppendPadded(out, v, width); }

std::string Render(const std::vector<Token>& ts, const CivilDateTime& c) {
  std::string out;
  for (const Token& t : ts) {
    const int w = t.width >= 2 ? 2 : 1;
    switch (t.kind) {
      case 'd': Pad(out, c.day, w); break;
      case 'M': Pad(out, c.month, w); break;
      case 'y':
        if (t.width >= 3) Pad(out, c.year, 4);
        else Pad(out, c.year % 100, 2);
        break;
      case 'H': Pad(out, c.hour, w); break;
      case 'h': Pad(out, c.hour % 12 == 0 ? 12 : c.hour % 12, w); break;
      case 'n': Pad(out, c.minute, w); break;
      case 's': Pad(out, c.second, w); break;
      case 't': out += c.hour < 12 ? "AM" : "PM"; break;
      default: out += t.text; break;
    }
  }
  return out;
}

std::string DatePart(const std::vector<Token>& ts) {
  std::string order;
  for (const Token& t : ts)
    if ((t.kind == 'd' || t.kind == 'M' || t.kind == 'y') && order.find(t.kind) == std::string::npos)
      order += t.kind;
  return order;
}

using Cursor = text_cursor::Cursor;

bool ReadDay(Cursor& c, const std::string& order, int32_t& y, int32_t& mo, int32_t& d) {
  const size_t start = c.i;
  int digits = 0;
  int32_t a = 0;
  if (c.Number(a, digits, 4) && digits == 4 && c.Sep("-")) {  // ISO
    int dm = 0, dd = 0;
    if (!c.Number(mo, dm, 2) || !c.Sep("-") || !c.Number(d, dd, 2)) return false;
    y = a;
    return true;
  }
  c.i = start;
  int32_t v[3] = {0, 0, 0};
  int dg[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k) {
    if (k > 0 && !c.Sep("/-. ")) return false;
    const bool year = order[static_cast<size_t>(k)] == 'y';
    if (!c.Number(v[k], dg[k], year ? 4 : 2)) return false;
    if (year && dg[k] != 2 && dg[k] != 4) return false;
  }
  for (int k = 0; k < 3; ++k) {
    switch (order[static_cast<size_t>(k)]) {
      case 'd': d = v[k]; break;
      case 'M': mo = v[k]; break;
      default: y = dg[k] == 2 ? FullYear(v[k]) : v[k]; break;
    }
  }
  return true;
}

bool ReadClock(Cursor& c, int32_t& h, int32_t& m, int32_t& s) {
  int d = 0;
  h = m = s = 0;
  if (!c.Number(h, d, 2)) return false;
  if (!c.Sep(":")) return false;
  if (!c.Number(m, d, 2) || d != 2) return false;
  if (c.Sep(":") && (!c.Number(s, d, 2) || d != 2)) return false;
  const size_t before = c.i;
  c.Blanks();
  const std::string_view rest = c.s.substr(c.i);
  const bool am = rest.size() >= 2 && AsciiLower(rest[0]) == 'a' && AsciiLower(rest[1]) == 'm';
  const bool pm = rest.size() >= 2 && AsciiLower(rest[0]) == 'p' && AsciiLower(rest[1]) == 'm';
  if (am || pm) {
    if (h < 1 || h > 12) return false;
    if (am && h == 12) h = 0;
    if (pm && h != 12) h += 12;
    c.i += 2;
  } else {
    c.i = before;
  }
  return h < 24 && m < 60 && s < 60;
}

}  // namespace

std::string FormatDate(Date value, std::string_view pattern, TextKind kind,
                       const Regional& regional) {
  const CivilDateTime c = value.Parts();
  if (pattern.empty()) {
    if (kind == TextKind::Time) return Render(Tokens(regional.TimeFormat), c);
    if (kind == TextKind::Date) return Render(Tokens(regional.ShortDate), c);
    return Render(Tokens(regional.ShortDate), c) + " " + Render(Tokens(regional.TimeFormat), c);
  }
  const std::vector<Token> ts = Tokens(pattern);
  std::string out = Render(ts, c);
  if (kind == TextKind::DateTime && !HasKind(ts, "Hhns"))
    out += " " + Render(Tokens(regional.TimeFormat), c);
  return out;
}

bool ReadDate(std::string_view text, std::string_view pattern, TextKind kind, Date& out,
              const Regional& regional) {
  Cursor c{Trim(text)};
  std::string order = DatePart(Tokens(pattern));
  if (order.size() != 3) order = DatePart(Tokens(regional.ShortDate));
  if (order.size() != 3) order = "dMy";
  int32_t y = 1899, mo = 12, d = 30, h = 0, mi = 0, s = 0;
  if (kind == TextKind::Time) {
    if (!ReadClock(c, h, mi, s)) return false;
  } else {
    if (!ReadDay(c, order, y, mo, d)) return false;
    if (kind == TextKind::DateTime && !c.Done()) {
      if (!c.Sep(" T")) return false;
      c.Blanks();
      if (!ReadClock(c, h, mi, s)) return false;
    }
  }
  c.Blanks();
  if (!c.Done() || !Date::Valid(y, mo, d, h, mi, s)) {
    // A time alone lies on day 0, outside the years Valid checks.
    if (!(kind == TextKind::Time && c.Done() && h < 24 && mi < 60 && s < 60)) return false;
  }
  out = kind == TextKind::Time ? Date((h * 3600.0 + mi * 60.0 + s) / 86400.0)
                               : Date::FromParts(y, mo, d, h, mi, s);
  return true;
}

bool ReadBoolean(std::string_view text, bool& out) {
  const std::string t = FoldCase(Trim(text));
  for (const char* yes : {"sí", "si", "s", "verdadero", "v", "true", "yes", "y", "1", "-1"})
    if (t == yes) return out = true, true;
  for (const char* no : {"no", "n", "falso", "f", "false", "0"})
    if (t == no) return out = false, true;
  return false;
}

}  // namespace lum
