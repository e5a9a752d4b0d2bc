#include "lumapp/base/Date.h"

#include <algorithm>
#include <cmath>

#include "lumapp/base/Failure.h"

namespace lum {
namespace {

// For days from 0000-03-01 on (every date a Date holds), so the arithmetic is unsigned 32-bit.
void CivilFromDays(int64_t z, int32_t& y, int32_t& m, int32_t& d) {
  const uint32_t n = static_cast<uint32_t>(z + 719468);
  const uint32_t era = n / 146097;
  const uint32_t doe = n - era * 146097;
  const uint32_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const uint32_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const uint32_t mp = (5 * doy + 2) / 153;
  d = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int32_t>(yoe + era * 400) + (m <= 2);
}

using date_detail::kEpoch;

}  // namespace

Date Date::FromParts(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                     int32_t second) {
  if (!Valid(year, month, day, hour, minute, second)) Raise(err::Overflow);
  const double days = static_cast<double>(CivilDays(year, month, day));
  const double time = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
  // Before day 0 the fraction still counts forward from midnight (VB's model).
  return Date(days < 0 ? days - time : days + time);
}

CivilDateTime Date::Parts() const {
  // The last second of 9999-12-31 (serials just below kMaxSerial round to it, never past it).
  constexpr double kLast = kMaxSerial - 1.0 / 86400;
  const double serial = std::isnan(serial_) ? 0 : std::clamp(serial_, kMinSerial, kLast);
  double whole = std::trunc(serial);
  // Seconds rounded half away from zero, as llround does, without its library call.
  const double t = std::fabs(serial - whole) * 86400.0;
  int64_t secs = static_cast<int64_t>(t);
  if (t - static_cast<double>(secs) >= 0.5) ++secs;
  if (secs >= 86400) {
    secs -= 86400;
    whole += serial < 0 ? -1 : 1;
  }
  CivilDateTime c;
  CivilFromDays(static_cast<int64_t>(whole) + kEpoch, c.year, c.month, c.day);
  c.hour = static_cast<int32_t>(secs / 3600);
  c.minute = static_cast<int32_t>(secs / 60 % 60);
  c.second = static_cast<int32_t>(secs % 60);
  return c;
}

bool Date::HasTime() const {
  const CivilDateTime c = Parts();
  return c.hour != 0 || c.minute != 0 || c.second != 0;
}

bool Date::HasDate() const {
  const CivilDateTime c = Parts();
  return !(c.year == 1899 && c.month == 12 && c.day == 30);
}

}  // namespace lum
