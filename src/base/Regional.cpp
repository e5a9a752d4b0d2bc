/*
 * Supplies the regional settings and the current time. The environment's locale is read once per
 * process and translated into pattern letters, and each thread starts from its own copy of the
 * result. The clock can likewise be fixed per thread.
 */
#include "lumapp/base/Regional.h"

#include <langinfo.h>
#include <locale.h>

#include <chrono>
#include <ctime>
#include <mutex>
#include <optional>

namespace lum {
namespace {

// Turns a strftime date or time format into the pattern letters of Regional.
std::string PatternFromStrftime(const std::string& fmt) {
  // Text between conversions is copied as it stands: "%d/%m/%y" becomes "dd/MM/yyyy". A lone % at
  // the end is copied too.
  std::string out;
  for (size_t i = 0; i < fmt.size(); ++i) {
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
  // Opens the environment's locale as a separate object, so the process's global locale stays as
  // it is. If that fails, the defaults of Regional remain.
  locale_t loc = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return r;
  const char* radix = nl_langinfo_l(RADIXCHAR, loc);
  if (radix && *radix) r.DecimalSeparator = radix;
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
  // The strings from nl_langinfo_l belong to `loc`, so they must have been copied into `r` before
  // this call.
  freelocale(loc);
  return r;
}

thread_local std::optional<Date> fixed_now;

}  // namespace

Regional Regional::FromProcessLocale() {
  static std::once_flag once;
  static Regional process;
  // call_once makes concurrent first callers wait until `process` is filled; afterwards it is only
  // read.
  std::call_once(once, [] { process = ReadProcessLocale(); });
  return process;
}

// A change through this reference affects the calling thread alone; other threads keep their own
// copies.
Regional& Regional::Current() {
  thread_local Regional current = FromProcessLocale();
  return current;
}

// Gives local time in whole seconds, or the fixed time if this thread has set one.
Date Clock::Now() {
  if (fixed_now) return *fixed_now;
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  return Date::FromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                         tm.tm_sec);
}

// Holds for the calling thread until Release.
void Clock::Fix(Date when) { fixed_now = when; }
void Clock::Release() { fixed_now.reset(); }

}  // namespace lum
