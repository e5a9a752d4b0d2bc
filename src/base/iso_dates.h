#pragma once
// The ISO texts of a date's parts, for every writer of the library that needs them (SQL literals,
// criteria literals, the SQLite clock functions, the field defaults): "YYYY-MM-DD", "hh:mm:ss" on
// a 24-hour clock, and "YYYY-MM-DD hh:mm:ss". The parts are those of Date::Parts(), so the year
// lies between 100 and 9999 and always takes four digits. Written by hand, without a format
// parser: the SQL writers call them for every date they write.
#include <charconv>
#include <cstdint>
#include <string>

#include "lumapp/base/Date.h"

namespace lum {

// `v` (0 or more) with at least `width` digits, zeros in front.
inline void AppendPadded(std::string& out, int32_t v, int width) {
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  const int n = static_cast<int>(r.ptr - buf);
  if (n < width) out.append(static_cast<size_t>(width - n), '0');
  out.append(buf, r.ptr);
}

namespace iso_detail {
// Two digits of a value 0..99 at `at`.
inline void Two(char* at, int32_t v) {
  at[0] = char('0' + v / 10);
  at[1] = char('0' + v % 10);
}
inline void WriteDate(char* b, const CivilDateTime& p) {
  Two(b, p.year / 100);
  Two(b + 2, p.year % 100);
  b[4] = '-';
  Two(b + 5, p.month);
  b[7] = '-';
  Two(b + 8, p.day);
}
inline void WriteTime(char* b, const CivilDateTime& p) {
  Two(b, p.hour);
  b[2] = ':';
  Two(b + 3, p.minute);
  b[5] = ':';
  Two(b + 6, p.second);
}
}  // namespace iso_detail

inline constexpr size_t kIsoDateSize = 10;      // YYYY-MM-DD
inline constexpr size_t kIsoTimeSize = 8;       // hh:mm:ss
inline constexpr size_t kIsoDateTimeSize = 19;  // YYYY-MM-DD hh:mm:ss

inline void AppendIsoDate(std::string& out, const CivilDateTime& p) {
  char b[kIsoDateSize];
  iso_detail::WriteDate(b, p);
  out.append(b, sizeof b);
}

inline void AppendIsoTime(std::string& out, const CivilDateTime& p) {
  char b[kIsoTimeSize];
  iso_detail::WriteTime(b, p);
  out.append(b, sizeof b);
}

inline void AppendIsoDateTime(std::string& out, const CivilDateTime& p) {
  char b[kIsoDateTimeSize];
  iso_detail::WriteDate(b, p);
  b[kIsoDateSize] = ' ';
  iso_detail::WriteTime(b + kIsoDateSize + 1, p);
  out.append(b, sizeof b);
}

inline std::string IsoDate(const CivilDateTime& p) {
  std::string out;
  AppendIsoDate(out, p);
  return out;
}

inline std::string IsoTime(const CivilDateTime& p) {
  std::string out;
  AppendIsoTime(out, p);
  return out;
}

inline std::string IsoDateTime(const CivilDateTime& p) {
  std::string out;
  AppendIsoDateTime(out, p);
  return out;
}

}  // namespace lum
