// The ISO date and time texts the SQL writers, the criteria writer, the SQLite clock functions and
// the field defaults share: four-digit years from 100 to 9999, two digits for every other part, a
// 24-hour clock, appended after what the text already holds.
#include <gtest/gtest.h>

#include <string>

#include "base/iso_dates.h"
#include "lumapp/base/Date.h"

namespace lum {
namespace {

TEST(IsoDates, WriteEveryPartWithItsWidth) {
  struct Case {
    Date value;
    const char* date;
    const char* time;
  } cases[] = {
      {Date::FromParts(2024, 2, 29, 13, 5, 9), "2024-02-29", "13:05:09"},
      {Date::FromParts(100, 1, 1), "0100-01-01", "00:00:00"},  // the first day
      {Date::FromParts(987, 10, 2, 1, 2, 3), "0987-10-02", "01:02:03"},
      {Date::FromParts(1009, 11, 30, 10, 59, 40), "1009-11-30", "10:59:40"},
      {Date::FromParts(9999, 12, 31, 23, 59, 59), "9999-12-31", "23:59:59"},  // the last second
      {Date::FromParts(1899, 12, 30, 12, 0, 0), "1899-12-30", "12:00:00"},    // a time alone
      {Date(0.5 + 0.4 / 86400), "1899-12-30", "12:00:00"},  // rounded to the second
      {Date(0.5 + 0.6 / 86400), "1899-12-30", "12:00:01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date + std::string(" ") + c.time);
    const CivilDateTime p = c.value.Parts();
    EXPECT_EQ(IsoDate(p), c.date);
    EXPECT_EQ(IsoTime(p), c.time);
    EXPECT_EQ(IsoDateTime(p), c.date + std::string(" ") + c.time);
    std::string out = "x";
    AppendIsoDate(out, p);
    AppendIsoTime(out, p);
    AppendIsoDateTime(out, p);
    EXPECT_EQ(out, "x" + std::string(c.date) + c.time + c.date + " " + c.time);
  }
}

TEST(IsoDates, PaddedNumbersKeepEveryDigit) {
  struct Case {
    int32_t value;
    int width;
    const char* text;
  } cases[] = {
      {7, 2, "07"},   {0, 2, "00"}, {12, 2, "12"}, {123, 2, "123"},
      {5, 4, "0005"}, {5, 1, "5"},  {0, 0, "0"},   {2147483647, 4, "2147483647"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out = "a";
    AppendPadded(out, c.value, c.width);
    EXPECT_EQ(out, "a" + std::string(c.text));
  }
}

}  // namespace
}  // namespace lum
