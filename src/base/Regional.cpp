/*
 * Gathers number separators and date and time patterns from one of two sources, the process's C
 * locale or a named ICU locale, and tells the current time. Each source has its own pattern
 * language, so a translator for each turns it into the one set of letters that Regional uses. What
 * a source does not supply keeps the default of a fresh Regional. The process locale is read once
 * and shared, while the current settings and a fixed time belong to a single thread.
 */
#include "lumapp/base/Regional.h"

#include <langinfo.h>
#include <locale.h>
#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <chrono>
#include <ctime>
#include <mutex>
#include <memory>
#include <optional>

#include "lumapp/base/Failure.h"

namespace lum {
namespace {

// Turns a strftime date or time format into the pattern letters of Regional.
std::string PatternFromStrftime(const std::string& fmt) {
  std::string out;
  for (size_t i = 0; i < fmt.size(); ++i) {
    // Literals are copied, and so is a lone '%' at the very end: "%d.%m.%Y" gives "dd.MM.yyyy".
    if (fmt[i] != '%' || i + 1 == fmt.size()) {
      out += fmt[i];
      continue;
    }
    char c = fmt[++i];
    if (c == 'E' || c == 'O') {  // modifiers: use the plain conversion
      if (i + 1 == fmt.size()) break;
      c = fmt[++i];
    }
    switch (c) {
      case 'd': out += "dd"; break;
      case 'e': out += "d"; break;
      case 'm': out += "MM"; break;
      case 'y':  // a two-digit year cannot be read back unambiguously: show four
      case 'Y':
      case 'G': out += "yyyy"; break;
      case 'F': out += "yyyy-MM-dd"; break;
      case 'D': out += "MM/dd/yyyy"; break;
      case 'H': out += "HH"; break;
      case 'k': out += "H"; break;
      case 'I': out += "hh"; break;
      case 'l': out += "h"; break;
      case 'M': out += "mm"; break;
      case 'S': out += "ss"; break;
      case 'p':
      case 'P': out += "tt"; break;
      case 'T': out += "HH:mm:ss"; break;
      case 'R': out += "HH:mm"; break;
      case 'r': out += "hh:mm:ss tt"; break;
      case '%': out += '%'; break;
      default: break;  // weekday and month names are not part of a short date
    }
  }
  return out;
}

Regional ReadProcessLocale() {
  Regional r;
  // The empty name selects the locale from the environment variables, and a locale object of its
  // own leaves the global C locale untouched.
  locale_t loc = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return r;
  const char* radix = nl_langinfo_l(RADIXCHAR, loc);
  if (radix && *radix) r.DecimalSeparator = radix;
  const char* group = nl_langinfo_l(THOUSEP, loc);
  // The C locale has no group separator; a missing one, or one equal to the decimal separator, is
  // replaced so that the two always differ: decimal "," gets group ".".
  if (group && *group && std::string(group) != r.DecimalSeparator)
    r.GroupSeparator = group;
  else
    r.GroupSeparator = r.DecimalSeparator == "," ? "." : ",";
  const char* dfmt = nl_langinfo_l(D_FMT, loc);
  if (dfmt && *dfmt) {
    std::string p = PatternFromStrftime(dfmt);
    if (!p.empty()) r.ShortDate = p;
  }
  const char* tfmt = nl_langinfo_l(T_FMT, loc);
  if (tfmt && *tfmt) {
    std::string p = PatternFromStrftime(tfmt);
    if (!p.empty()) r.TimeFormat = p;
  }
  // The strings from nl_langinfo_l belong to loc, so it may be freed only after they have been
  // copied into r.
  freelocale(loc);
  return r;
}

// Empty means that the real clock is used.
thread_local std::optional<Date> fixed_now;

std::string Utf8Of(const icu::UnicodeString& u) {
  std::string out;
  u.toUTF8String(out);
  return out;
}

// Turns an ICU date or time pattern into the pattern letters of Regional: quoted literals are
// copied, "a" is "tt", a year of fewer than three letters shows four digits, and the narrow and
// plain no-break spaces of some locales are plain blanks (what a person types).
std::string PatternFromIcu(const std::string& p) {
  std::string out;
  for (size_t i = 0; i < p.size();) {
    const char c = p[i];
    if (c == '\'') {
      size_t end = p.find('\'', i + 1);
      // An unclosed quote takes the rest of the pattern as literal; i then passes the end and the
      // loop stops.
      if (end == std::string::npos) end = p.size();
      if (end == i + 1) {
        out += '\'';  // '' is a quote
      } else {
        out.append(p, i + 1, end - i - 1);
      }
      i = end + 1;
      continue;
    }
    size_t run = 1;
    while (i + run < p.size() && p[i + run] == c) ++run;
    switch (c) {
      case 'y': out += "yyyy"; break;
      case 'a': out += "tt"; break;
      case 'd': case 'M': case 'H': case 'h': case 'm': case 's':
        // At most two letters are kept, so "d" stays "d" but "MMMM" becomes "MM".
        out.append(std::min<size_t>(run, 2), c);
        break;
      default:
        out.append(p, i, run);
        break;
    }
    i += run;
  }
  // Done on the finished text because these blanks are several bytes long and the loop above
  // copies them byte by byte: "h:mm", U+202F, "a" ends as "h:mm tt".
  for (const char* nbsp : {"\xE2\x80\xAF", "\xC2\xA0"}) {
    for (size_t at = out.find(nbsp); at != std::string::npos; at = out.find(nbsp, at))
      out.replace(at, std::char_traits<char>::length(nbsp), " ");
  }
  return out;
}

// ICU builds a Locale even from a name it has no data for, so the language is looked up among the
// available ones. The region is not checked.
bool KnownLocale(const icu::Locale& loc) {
  if (loc.isBogus() || loc.getLanguage()[0] == 0) return false;
  int32_t n = 0;
  const icu::Locale* all = icu::Locale::getAvailableLocales(n);
  for (int32_t i = 0; i < n; ++i)
    if (std::string_view(all[i].getLanguage()) == loc.getLanguage()) return true;
  return false;
}

}  // namespace

Regional Regional::FromProcessLocale() {
  static std::once_flag once;
  static Regional process;
  std::call_once(once, [] { process = ReadProcessLocale(); });
  return process;
}

Regional Regional::FromLocale(const std::string& name) {
  std::string id = name;
  // Both "de-DE" and "de_DE" are accepted.
  for (char& c : id)
    if (c == '-') c = '_';
  const icu::Locale loc(id.c_str());
  if (name.empty() || !KnownLocale(loc))
    RaiseBecause(err::InvalidArgument, "unknown locale \"" + name + "\"");
  Regional r;
  UErrorCode status = U_ZERO_ERROR;
  const icu::DecimalFormatSymbols symbols(loc, status);
  if (U_SUCCESS(status)) {
    r.DecimalSeparator = Utf8Of(symbols.getConstSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
    r.GroupSeparator = Utf8Of(symbols.getConstSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
  }
  const auto pattern = [&](icu::DateFormat::EStyle date, icu::DateFormat::EStyle time) {
    std::unique_ptr<icu::DateFormat> f(icu::DateFormat::createDateTimeInstance(date, time, loc));
    // Only SimpleDateFormat can give its pattern; for another or no formatter the empty result
    // keeps the default.
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(f.get());
    if (!simple) return std::string();
    icu::UnicodeString p;
    simple->toPattern(p);
    return PatternFromIcu(Utf8Of(p));
  };
  if (std::string d = pattern(icu::DateFormat::kShort, icu::DateFormat::kNone); !d.empty())
    r.ShortDate = d;
  if (std::string t = pattern(icu::DateFormat::kNone, icu::DateFormat::kMedium); !t.empty())
    r.TimeFormat = t;
  if (r.GroupSeparator == r.DecimalSeparator) r.GroupSeparator = r.DecimalSeparator == "," ? "." : ",";
  return r;
}

Regional& Regional::Current() {
  // Copied at the thread's first call; changes through the reference last, but for this thread
  // only.
  thread_local Regional current = FromProcessLocale();
  return current;
}

Date Clock::Now() {
  if (fixed_now) return *fixed_now;
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm counts years from 1900 and months from 0: 124 and 0 mean January 2024.
  return Date::FromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                         tm.tm_sec);
}

// Holds for the calling thread until it calls Release.
void Clock::Fix(Date when) { fixed_now = when; }
void Clock::Release() { fixed_now.reset(); }

}  // namespace lum
