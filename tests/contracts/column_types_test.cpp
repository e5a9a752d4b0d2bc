#include "contracts/column_types.h"

#include <gtest/gtest.h>

#include "lumapp/contracts/AdoEnums.h"

namespace lum::db {
namespace {

TEST(TypeFromDeclaration, MapsMysqlTypeNamesToAdoCodes) {
  struct Case {
    const char* decl;
    int type;
    int32_t size;
    int precision, scale;
    ValueKind kind;
  } cases[] = {
      {"INTEGER", adInteger, 4, 0, 0, ValueKind::Any},
      {"int(11)", adInteger, 4, 0, 0, ValueKind::Any},
      {"INT UNSIGNED", adUnsignedInt, 4, 0, 0, ValueKind::Any},
      {"int(10) unsigned", adUnsignedInt, 4, 0, 0, ValueKind::Any},
      {"BIGINT", adBigInt, 8, 0, 0, ValueKind::Any},
      {"SMALLINT", adSmallInt, 2, 0, 0, ValueKind::Any},
      {"TINYINT", adTinyInt, 1, 0, 0, ValueKind::Any},
      {"TINYINT(1)", adBoolean, 2, 0, 0, ValueKind::Boolean},
      {"BOOLEAN", adBoolean, 2, 0, 0, ValueKind::Boolean},
      {"REAL", adDouble, 8, 0, 0, ValueKind::Any},
      {"DOUBLE PRECISION", adDouble, 8, 0, 0, ValueKind::Any},
      {"FLOAT", adSingle, 4, 0, 0, ValueKind::Any},
      {"decimal(19,4)", adNumeric, 19, 19, 4, ValueKind::Decimal},
      {"NUMERIC(10, 2)", adNumeric, 19, 10, 2, ValueKind::Decimal},
      {"DECIMAL", adNumeric, 19, 10, 0, ValueKind::Decimal},
      {"VARCHAR(30)", adVarWChar, 30, 0, 0, ValueKind::Any},
      {"CHARACTER VARYING(12)", adVarWChar, 12, 0, 0, ValueKind::Any},
      {"CHAR(3)", adWChar, 3, 0, 0, ValueKind::Any},
      {"TEXT", adVarWChar, 0, 0, 0, ValueKind::Any},
      {"LONGTEXT", adVarWChar, 0, 0, 0, ValueKind::Any},
      {"DATE", adDBDate, 16, 0, 0, ValueKind::Date},
      {"DATETIME", adDBTimeStamp, 16, 0, 0, ValueKind::DateTime},
      {"TIMESTAMP", adDBTimeStamp, 16, 0, 0, ValueKind::DateTime},
      {"TIME", adDBTime, 16, 0, 0, ValueKind::Time},
      {"BLOB", adLongVarBinary, 0, 0, 0, ValueKind::Binary},
      {"VARBINARY(8)", adVarBinary, 8, 0, 0, ValueKind::Binary},
      {"NATIVE CHARACTER(70)", adVarWChar, 70, 0, 0, ValueKind::Any},  // affinity rule
      {"", 0, 0, 0, 0, ValueKind::Any},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.decl);
    const ColumnType t = TypeFromDeclaration(c.decl);
    EXPECT_EQ(t.Type, c.type);
    EXPECT_EQ(t.Size, c.size);
    EXPECT_EQ(t.Precision, c.precision);
    EXPECT_EQ(t.Scale, c.scale);
    EXPECT_EQ(t.Kind, c.kind);
  }
}

TEST(ParseDateText, ReadsDatesTimesAndRefusesTheRest) {
  struct Case {
    const char* text;
    ValueKind kind;
    DateTextResult result;
    Date want;
  } cases[] = {
      {"2024-02-29", ValueKind::Date, DateTextResult::Ok, Date::FromParts(2024, 2, 29)},
      {"2024-02-29 13:45:10", ValueKind::Date, DateTextResult::Ok, Date::FromParts(2024, 2, 29)},
      {"2024-02-29 13:45:10", ValueKind::DateTime, DateTextResult::Ok,
       Date::FromParts(2024, 2, 29, 13, 45, 10)},
      {"2024-02-29T13:45", ValueKind::DateTime, DateTextResult::Ok,
       Date::FromParts(2024, 2, 29, 13, 45, 0)},
      {"2024/02/29 13.45.10", ValueKind::DateTime, DateTextResult::Ok,
       Date::FromParts(2024, 2, 29, 13, 45, 10)},
      {"2024-01-05 10:20:30.250000", ValueKind::DateTime, DateTextResult::Ok,
       Date::FromParts(2024, 1, 5, 10, 20, 30)},
      {"2024-01-05", ValueKind::DateTime, DateTextResult::Ok, Date::FromParts(2024, 1, 5)},
      {"10:20:30", ValueKind::Time, DateTextResult::Ok, Date((10 * 3600 + 20 * 60 + 30) / 86400.0)},
      {"10-20-30", ValueKind::Time, DateTextResult::Ok, Date((10 * 3600 + 20 * 60 + 30) / 86400.0)},
      {"2024-01-05 06:00:00", ValueKind::Time, DateTextResult::Ok, Date(0.25)},
      {"0000-00-00", ValueKind::Date, DateTextResult::Zero, Date()},
      {"0000-00-00 00:00:00", ValueKind::DateTime, DateTextResult::Zero, Date()},
      {"2023-02-29", ValueKind::Date, DateTextResult::Invalid, Date()},
      {"2024-13-01", ValueKind::Date, DateTextResult::Invalid, Date()},
      {"2024-01-01 25:00:00", ValueKind::DateTime, DateTextResult::Invalid, Date()},
      {"yesterday", ValueKind::Date, DateTextResult::Invalid, Date()},
      {"", ValueKind::Date, DateTextResult::Invalid, Date()},
      {"2024-01-01x", ValueKind::Date, DateTextResult::Invalid, Date()},
      {"10:61", ValueKind::Time, DateTextResult::Invalid, Date()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Date d;
    ASSERT_EQ(ParseDateText(c.text, c.kind, d), c.result);
    if (c.result == DateTextResult::Ok) {
      EXPECT_NEAR(d.Serial(), c.want.Serial(), 1e-9);
    }
  }
  Date d;
  ASSERT_EQ(ParseDateText("-01:30:00", ValueKind::Time, d), DateTextResult::Ok);
  EXPECT_NEAR(d.Serial(), -1.5 / 24, 1e-12);
}

TEST(DecimalText, WritesTheScaleExactly) {
  EXPECT_EQ(DecimalText(12.5, 4), "12.5000");
  EXPECT_EQ(DecimalText(0.1 + 0.2, 2), "0.30");
  EXPECT_EQ(DecimalText(-0.001, 2), "0.00");
  EXPECT_EQ(DecimalText(-3.456, 2), "-3.46");
  EXPECT_EQ(DecimalText(int64_t(7), 3), "7.000");
  EXPECT_EQ(DecimalText(int64_t(-7), 0), "-7");
  EXPECT_EQ(DecimalText(int64_t(9007199254740993), 1), "9007199254740993.0");
}

}  // namespace
}  // namespace lum::db
