// What the criteria writers produce is read back by Filter and Find as the same value.
#include "lumapp/contracts/CriteriaLiterals.h"

#include <gtest/gtest.h>

#include "lumapp/contracts/Recordset.h"
#include "support/Failures.h"

namespace lum {
namespace {

TEST(CriteriaLiterals, EveryWrittenValueSelectsExactlyItsRow) {
  Recordset rs;
  rs.Fields().Append("Nombre Largo", adVarChar, 50);
  rs.Fields().Append("Monto", adDouble);
  rs.Fields().Append("Fecha", adDBTimeStamp);
  rs.Open();
  const char* texts[] = {"O'Brien", "''", "a]b", "100%", "ñandú", "x AND y = 'z'"};
  for (int i = 0; i < 6; ++i) {
    rs.AddNew();
    rs.Value("Nombre Largo", Variant(texts[i]));
    rs.Value("Monto", Variant(-1234.5625 * (i + 1)));
    rs.Value("Fecha", Variant(Date::FromParts(2020 + i, 2, 29 - i, 23, 59, i)));
    rs.Update();
  }
  const std::string col = CriteriaColumn("Nombre Largo");
  EXPECT_EQ(col, "[Nombre Largo]");
  EXPECT_EQ(CriteriaColumn("Monto"), "Monto");
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(texts[i]);
    const std::string byText = col + " = " + CriteriaText(texts[i]);
    const std::string byNumber = "Monto = " + CriteriaNumber(-1234.5625 * (i + 1));
    const std::string byDate =
        "Fecha = " + CriteriaDate(Date::FromParts(2020 + i, 2, 29 - i, 23, 59, i));
    for (const std::string& criteria : {byText, byNumber, byDate}) {
      SCOPED_TRACE(criteria);
      rs.Filter(criteria);
      ASSERT_EQ(rs.RecordCount(), 1);
      EXPECT_EQ(rs.Value("Nombre Largo").Text(), texts[i]);
    }
    rs.Filter("");
    rs.MoveFirst();
    rs.Find(byText);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Value("Nombre Largo").Text(), texts[i]);
  }
}

// A name the brackets cannot hold (one with "]") is refused: written as it is it would end its
// brackets early and turn the rest of the name into criteria.
// Dates of the whole range: four-digit years (zeros in front) and every part with two digits.
TEST(CriteriaLiterals, DatesOfTheWholeRangeAreWrittenWhole) {
  struct Case {
    Date value;
    const char* text;
  } cases[] = {
      {Date::FromParts(100, 1, 1), "#0100-01-01 00:00:00#"},
      {Date::FromParts(987, 10, 2, 1, 2, 3), "#0987-10-02 01:02:03#"},
      {Date::FromParts(2024, 2, 29, 13, 5, 9), "#2024-02-29 13:05:09#"},
      {Date::FromParts(9999, 12, 31, 23, 59, 59), "#9999-12-31 23:59:59#"},
  };
  Recordset rs;
  rs.Fields().Append("Fecha", adDBTimeStamp);
  rs.Open();
  for (const Case& c : cases) {
    rs.AddNew();
    rs.Value("Fecha", Variant(c.value));
    rs.Update();
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CriteriaDate(c.value), c.text);
    rs.Filter("Fecha = " + CriteriaDate(c.value));
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Value("Fecha").Date(), c.value);
  }
}

TEST(CriteriaLiterals, ColumnNamesTheBracketsCannotHoldAreRefused) {
  for (const char* name : {"a] <> NULL OR [a", "]", "x]"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(test::FailureOf([&] { CriteriaColumn(name); }), err::BadArguments);
  }
  Recordset rs;
  rs.Fields().Append("a [1 (x)", adVarChar, 10);
  rs.Fields().Append("ñandú", adInteger);
  rs.Open();
  rs.AddNew();
  rs.Value("a [1 (x)", "v");
  rs.Value("ñandú", int32_t{3});
  EXPECT_EQ(CriteriaColumn("a [1 (x)"), "[a [1 (x)]");
  rs.Filter(CriteriaColumn("a [1 (x)") + " = 'v' AND " + CriteriaColumn("ñandú") + " = 3");
  EXPECT_EQ(rs.RecordCount(), 1);
}

}  // namespace
}  // namespace lum
