// Shown and typed texts: typed text -> value -> shown text for each pattern and regional setting,
// the refusals, the two-digit years, and the settings of a named locale.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "lumapp/base/Arithmetic.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Format.h"
#include "lumapp/base/Regional.h"
#include "support/Failures.h"

namespace lum::test {
namespace {

// Checks texts in both directions for two fixed regional settings, then booleans, named locales
// and the arithmetic evaluator. The number and date tables read the typed text first, compare the
// value, and pass that same value on to FormatNumber or FormatDate, so a case covers the round
// trip. The readers refuse a text by returning false, while Regional::FromLocale and
// EvaluateArithmetic raise a Failure whose number FailureOf hands back.
Regional Es() {
  Regional r;
  r.DecimalSeparator = ",";
  r.GroupSeparator = ".";
  r.ShortDate = "dd/MM/yyyy";
  r.TimeFormat = "HH:mm:ss";
  return r;
}

// Comma and point trade roles against Es and the month comes first, so code that ignored the
// setting it was given would show up: "3/4/24" is 4 March here and 3 April under Es.
Regional En() {
  Regional r;
  r.DecimalSeparator = ".";
  r.GroupSeparator = ",";
  r.ShortDate = "MM/dd/yyyy";
  r.TimeFormat = "h:mm:ss tt";
  return r;
}

// Reading drops group separators and outer blanks, so "-1.234.567,891" becomes -1234567.891. In
// the pattern, % multiplies by a hundred, a section after the semicolon serves negatives with its
// own sign marks, and # leaves out a zero digit. A negative that rounds to zero, such as -0.004,
// loses its sign.
TEST(Format, NumbersTypedReadAndShownByPatternAndRegion) {
  struct {
    const char* region;
    const char* typed;
    double value;
    const char* pattern;
    const char* shown;
  } cases[] = {
      {"es", "1.234,5", 1234.5, "#,##0.00", "1.234,50"},
      {"es", "1234,5", 1234.5, "#,##0.00", "1.234,50"},
      {"es", "-1.234.567,891", -1234567.891, "#,##0.00", "-1.234.567,89"},
      {"es", "0,005", 0.005, "#,##0.00", "0,01"},  // half away from zero
      {"es", "-0,004", -0.004, "#,##0.00", "0,00"},
      {"es", "72500,5", 72500.5, "0", "72501"},
      {"es", "3", 3, "", "3"},
      {"es", "2,5", 2.5, "", "2,5"},
      {"es", " 7 ", 7, "0.0#", "7,0"},
      {"es", "0,125", 0.125, "0.0#", "0,13"},
      {"es", "0,5", 0.5, "0%", "50%"},
      {"es", "-12", -12, "#,##0.00;(#,##0.00)", "(12,00)"},
      {"es", "1e3", 1000, "Standard", "1.000,00"},
      {"en", "1,234.5", 1234.5, "#,##0.00", "1,234.50"},
      {"en", "999.995", 999.995, "#,##0.00", "1,000.00"},
      {"en", "+.5", 0.5, "0.00", "0.50"},
      {"en", "12", 12, "\"$\"#,##0", "$12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.region) + " " + c.typed + " " + c.pattern);
    const Regional r = std::string(c.region) == "es" ? Es() : En();
    double v = 0;
    ASSERT_TRUE(ReadNumber(c.typed, v, r));
    EXPECT_DOUBLE_EQ(v, c.value);
    EXPECT_EQ(FormatNumber(v, c.pattern, r), c.shown);
  }
}

// A value is shown by its first fifteen significant digits: what arithmetic leaves past them is
// binary noise, not data.
TEST(Format, NumbersAreShownByTheirFifteenSignificantDigits) {
  // At fifteen digits 64.094999999999985 is 64.0950000000000, which rounds half away from zero to
  // 64.10; rounding it straight to two decimals would give 64.09. Leading zeros are not
  // significant, so 0.000123456789012345678 keeps the digits 123456789012346.
  struct {
    double value;
    const char* pattern;
    const char* shown;
  } cases[] = {
      {64.094999999999985, "#,##0.00", "64.10"},  // 64.095 after arithmetic
      {0.1 + 0.2, "0.0#", "0.3"},
      {1.005 * 1000, "0", "1005"},
      {4.3773552362247148e18, "Standard", "4,377,355,236,224,710,000.00"},
      {1e15, "Standard", "1,000,000,000,000,000.00"},
      {0.000123456789012345678, "0.000000000000000000000", "0.000123456789012346000"},
      {-2.675, "0.00", "-2.68"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(FormatNumber(c.value, c.pattern, En()), c.shown);
  }
}

// Under Es a point must be followed by a group of exactly three digits, which "1.5", "12.34,5",
// "1.2345" and the last group of "1.000.00" break. A blank between digits and a value too large
// for a double are refused as well.
TEST(Format, NumberTextsThatDoNotReadWholeAreRefused) {
  const char* es[] = {"1.5.5", "1,2,3", "3002X", "1.5", "12.34,5", "1.2345", ",",  "",  "-",
                      "1e",    "1e999", "--1",   "1 5", "1,5,",  "1..5",  ".5",  "1.000.00"};
  for (const char* t : es) {
    SCOPED_TRACE(t);
    double v = 0;
    // ".5" is a grouping separator first: no number.
    EXPECT_FALSE(ReadNumber(t, v, Es()));
  }
  double v = 0;
  EXPECT_FALSE(ReadNumber("1,5", v, En()));  // a group of one digit
  EXPECT_TRUE(ReadNumber("1,500", v, En()));
  EXPECT_EQ(v, 1500);
}

// A text that starts with a four-digit year reads as year, month, day in both regions. A time
// alone falls on 1899-12-30. An empty pattern takes the region's own layout. For DateTime a
// missing time reads as midnight, and a date-only pattern still shows 23:59:58 after the date.
TEST(Format, DatesTypedReadAndShownByPattern) {
  struct {
    const char* region;
    const char* typed;
    const char* pattern;
    TextKind kind;
    int y, m, d, h, mi, s;
    const char* shown;
  } cases[] = {
      {"es", "3/4/24", "dd/mm/yyyy", TextKind::Date, 2024, 4, 3, 0, 0, 0, "03/04/2024"},
      {"es", "29-02-2024", "dd/mm/yyyy", TextKind::Date, 2024, 2, 29, 0, 0, 0, "29/02/2024"},
      {"es", "1.1.29", "dd/mm/yyyy", TextKind::Date, 2029, 1, 1, 0, 0, 0, "01/01/2029"},
      {"es", "1 1 30", "d/m/yy", TextKind::Date, 1930, 1, 1, 0, 0, 0, "1/1/30"},
      {"es", "2024-04-03", "dd/mm/yyyy", TextKind::Date, 2024, 4, 3, 0, 0, 0, "03/04/2024"},
      {"es", "3/4/24", "", TextKind::Date, 2024, 4, 3, 0, 0, 0, "03/04/2024"},
      {"en", "3/4/24", "", TextKind::Date, 2024, 3, 4, 0, 0, 0, "03/04/2024"},
      {"en", "2024/3/4", "yyyy-mm-dd", TextKind::Date, 2024, 3, 4, 0, 0, 0, "2024-03-04"},
      {"es", "10:15", "hh:mm", TextKind::Time, 1899, 12, 30, 10, 15, 0, "10:15"},
      {"es", "7:05:09 PM", "hh:mm:ss", TextKind::Time, 1899, 12, 30, 19, 5, 9, "19:05:09"},
      {"en", "19:05", "", TextKind::Time, 1899, 12, 30, 19, 5, 0, "7:05:00 PM"},
      {"es", "31/12/2026 23:59:58", "dd/mm/yyyy", TextKind::DateTime, 2026, 12, 31, 23, 59, 58,
       "31/12/2026 23:59:58"},
      {"es", "31/12/2026", "dd/mm/yyyy hh:nn", TextKind::DateTime, 2026, 12, 31, 0, 0, 0,
       "31/12/2026 00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.region) + " " + c.typed + " " + c.pattern);
    const Regional r = std::string(c.region) == "es" ? Es() : En();
    Date d;
    ASSERT_TRUE(ReadDate(c.typed, c.pattern, c.kind, d, r));
    const CivilDateTime p = d.Parts();
    EXPECT_EQ((std::vector<int>{p.year, p.month, p.day, p.hour, p.minute, p.second}),
              (std::vector<int>{c.y, c.m, c.d, c.h, c.mi, c.s}));
    EXPECT_EQ(FormatDate(d, c.pattern, c.kind, r), c.shown);
  }
}

// The reasons differ: a day the month lacks (2023 is no leap year), a three-digit or missing year,
// a year before 100, hour 24, one-digit minutes, 13 with PM, or a time after the date for kind
// Date.
TEST(Format, DateTextsThatDoNotReadAreRefused) {
  struct {
    const char* typed;
    TextKind kind;
  } cases[] = {{"31/02/2024", TextKind::Date}, {"29/02/2023", TextKind::Date},
               {"3/4/124", TextKind::Date},    {"3/4", TextKind::Date},
               {"03/04/2024 10:00", TextKind::Date}, {"0/1/2024", TextKind::Date},
               {"1/1/0099", TextKind::Date},   {"24:00", TextKind::Time},
               {"10:5", TextKind::Time},       {"13:00 PM", TextKind::Time},
               {"31/12/2026 25:00", TextKind::DateTime}, {"hoy", TextKind::Date}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Date d;
    EXPECT_FALSE(ReadDate(c.typed, "dd/mm/yyyy", c.kind, d, Es()));
  }
}

// The border lies between 29 and 30, so both sides are tested: 0 to 29 count from 2000, 30 to 99
// from 1900.
TEST(Format, TwoDigitYearsFollowTheWindowsRule) {
  EXPECT_EQ(FullYear(0), 2000);
  EXPECT_EQ(FullYear(29), 2029);
  EXPECT_EQ(FullYear(30), 1930);
  EXPECT_EQ(FullYear(99), 1999);
}

TEST(Format, BooleansInSpanishAndEnglish) {
  for (const char* t : {"Sí", "SI", "s", "Verdadero", "true", "1", "yes"}) {
    // Starts at the opposite of the expected answer, so a reader that returned true without
    // setting b would fail; the loop below does the same with true.
    bool b = false;
    EXPECT_TRUE(ReadBoolean(t, b) && b) << t;
  }
  for (const char* t : {"No", "n", "FALSO", "false", "0"}) {
    bool b = true;
    EXPECT_TRUE(ReadBoolean(t, b) && !b) << t;
  }
  bool b = false;
  EXPECT_FALSE(ReadBoolean("quizás", b));
}

TEST(Format, RegionalSettingsOfANamedLocale) {
  const Regional co = Regional::FromLocale("es_CO");
  EXPECT_EQ(co.DecimalSeparator, ",");
  EXPECT_EQ(co.GroupSeparator, ".");
  Date d;
  ASSERT_TRUE(ReadDate("3/4/24", "", TextKind::Date, d, co));
  EXPECT_EQ(d.Parts().month, 4);  // day first
  EXPECT_EQ(FormatDate(d, "", TextKind::Date, co).find("2024") != std::string::npos, true);

  const Regional us = Regional::FromLocale("en-US");
  EXPECT_EQ(us.DecimalSeparator, ".");
  EXPECT_EQ(us.GroupSeparator, ",");
  ASSERT_TRUE(ReadDate("3/4/24", "", TextKind::Date, d, us));
  EXPECT_EQ(d.Parts().month, 3);  // month first

  EXPECT_EQ(FailureOf([] { Regional::FromLocale("xx_QQ"); }), err::InvalidArgument);
  EXPECT_EQ(FailureOf([] { Regional::FromLocale(""); }), err::InvalidArgument);
}

// Equal operators group from the left: 1 - 2 - 3 is (1 - 2) - 3 = -4 and 8 / 2 / 2 is 2. A number
// too small for a double becomes 0, whereas one too large is an Overflow in the next test.
TEST(Arithmetic, EvaluatesFormulasOnceTheirValuesArePutIn) {
  struct {
    const char* text;
    double value;
  } cases[] = {{"2*1500.5", 3001}, {"1 + 2 * 3", 7}, {"(1 + 2) * 3", 9}, {"-2 * -3", 6},
               {"10 / 4", 2.5},    {"1 - 2 - 3", -4}, {"8 / 2 / 2", 2},  {"+5", 5},
               {"1e3 * 2", 2000},  {"((((7))))", 7},  {"0.5*(-(4))", -2}, {"1e-400", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(EvaluateArithmetic(c.text), c.value);
  }
}

// A text that does not parse is a TypeMismatch, including a leftover {Cantidad} and a decimal
// comma; formulas that parse but cannot be computed get their own numbers. The divisor in 1/(2-2)
// turns out to be zero during evaluation.
TEST(Arithmetic, AnythingElseIsAClearFailure) {
  struct {
    const char* text;
    int32_t number;
  } cases[] = {{"1/0", err::DivisionByZero}, {"1/(2-2)", err::DivisionByZero},
               {"", err::TypeMismatch},      {"1 +", err::TypeMismatch},
               {"(1", err::TypeMismatch},    {"1)", err::TypeMismatch},
               {"{Cantidad}*2", err::TypeMismatch}, {"2^3", err::TypeMismatch},
               {"SELECT 1", err::TypeMismatch}, {"1,5*2", err::TypeMismatch},
               {"1e999", err::Overflow},     {"1e308*10", err::Overflow}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FailureOf([&] { EvaluateArithmetic(c.text); }), c.number);
  }
  // Nesting deeper than any formula needs is refused, not a crash.
  EXPECT_EQ(FailureOf([] { EvaluateArithmetic(std::string(100000, '(') + "1"); }),
            err::TypeMismatch);
  // Positions count from 1: in "1 + x" the x is the fifth character.
  EXPECT_NE(CaptureFailure([] { EvaluateArithmetic("1 + x"); }).Description().find("position 5"),
            std::string::npos);
}

}  // namespace
}  // namespace lum::test
