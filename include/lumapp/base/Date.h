#pragma once
// A civil date and time of day without a time zone, kept as VB keeps it: days since 1899-12-30 with
// the time of day as the fraction. Day 0 with a time is "a time alone"; a whole day is "a date alone".
#include <cstdint>
#include <compare>

#include "lumapp/base/Export.h"

namespace lum {

struct CivilDateTime {
  int32_t year = 1899, month = 12, day = 30;
  int32_t hour = 0, minute = 0, second = 0;
};

class LUM_API Date {
 public:
  constexpr Date() = default;
  constexpr explicit Date(double serial) : serial_(serial) {}
  // Fails with overflow (6) when the parts do not make a date between years 100 and 9999.
  static Date FromParts(int32_t year, int32_t month, int32_t day, int32_t hour = 0,
                        int32_t minute = 0, int32_t second = 0);
  static bool Valid(int32_t year, int32_t month, int32_t day, int32_t hour = 0, int32_t minute = 0,
                    int32_t second = 0);

  constexpr double Serial() const { return serial_; }
  CivilDateTime Parts() const;  // rounded to the second
  bool HasTime() const;         // a time of day other than 00:00:00
  bool HasDate() const;         // a day other than day 0 (1899-12-30)

  friend constexpr bool operator==(Date a, Date b) { return a.serial_ == b.serial_; }
  friend constexpr auto operator<=>(Date a, Date b) { return a.serial_ <=> b.serial_; }

 private:
  double serial_ = 0;
};

}  // namespace lum
