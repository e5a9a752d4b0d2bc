// Decimal columns read into a recordset on both backends: the type, precision and scale of the
// column, and each value the double nearest to the decimal the database holds, whatever its sign,
// its digits or its scale.
#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

#include "lumapp/contracts/AdoEnums.h"
#include "lumapp/contracts/Recordset.h"
#include "support/BackendTest.h"

namespace lum {
namespace {

class RecordsetDecimals : public test::BackendTest {};

double Nearest(const std::string& decimal) {
  double d = 0;
  std::from_chars(decimal.data(), decimal.data() + decimal.size(), d);
  return d;
}

TEST_P(RecordsetDecimals, ValuesAreTheNearestDoubles) {
  struct Column {
    const char* declaration;
    uint8_t precision, scale;
    std::vector<std::string> values;  // ascending, as the database writes them
  };
  const Column columns[] = {
      {"DECIMAL(19,4)",
       19,
       4,
       {"-999999999999999.9999", "-3.2500", "-0.0001", "0.0000", "0.1000", "0.3333", "1234567.8901",
        "999999999999999.9999"}},
      {"DECIMAL(30,10)", 30, 10, {"-12345678901234567890.1234567890", "0.0000000001"}},
      {"DECIMAL(8,0)", 8, 0, {"-99999999", "0", "7", "12345678"}},
  };
  for (const Column& col : columns) {
    SCOPED_TRACE(col.declaration);
    cn->Execute("DROP TABLE IF EXISTS lumdec_t");
    cn->Execute(std::string("CREATE TABLE lumdec_t (v ") + col.declaration + ")");
    for (const std::string& v : col.values) cn->Execute("INSERT INTO lumdec_t VALUES (" + v + ")");
    Recordset rs;
    rs.Open("SELECT v FROM lumdec_t ORDER BY v", cn);
    Field& f = rs.Fields()[0];
    EXPECT_EQ(f.Type(), adNumeric);
    EXPECT_EQ(f.Precision(), col.precision);
    EXPECT_EQ(f.NumericScale(), col.scale);
    ASSERT_EQ(rs.RecordCount(), static_cast<int32_t>(col.values.size()));
    for (const std::string& v : col.values) {
      SCOPED_TRACE(v);
      const Variant got = f.Value();
      ASSERT_EQ(got.Type(), VarType::Double);
      EXPECT_EQ(got.Double(), Nearest(v));
      rs.MoveNext();
    }
  }
}

LUM_BACKEND_SUITE(RecordsetDecimals);

}  // namespace
}  // namespace lum
