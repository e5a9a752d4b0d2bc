#include <cmath>

#include "contracts/recordset_fixture.h"
#include "lumapp/base/Convert.h"
#include "lumapp/contracts/Connection.h"

namespace lum {
namespace {

// A backend stand-in: hands over fixed rows through the sink.
class ScriptedConnection : public Connection {
 public:
  std::function<void(RowSink&)> feed;
  bool open = true;
  void Query(std::string_view, RowSink& sink) override { feed(sink); }
  int64_t Execute(std::string_view) override { return 0; }
  std::string_view Backend() const override { return "scripted"; }
  bool IsOpen() const override { return open; }
  void Close() override { open = false; }
};

TEST(RecordsetLoad, BackendValuesAreStoredInTheColumnTypes) {
  Regional::Current().DecimalSeparator = ",";  // backend texts use "." whatever the region
  auto cn = std::make_shared<ScriptedConnection>();
  cn->feed = [](RowSink& s) {
    s.Columns({{"ID", adInteger, 4, 0, 0, 0},
               {"NOMBRE", adVarChar, 30, 0, 0, 0},
               {"MONTO", adNumeric, 19, 0, 19, 4},
               {"ALTA", adDBTimeStamp, 8, 0, 0, 0},
               {"ACTIVO", adBoolean, 1, 0, 0, 0},
               {"NOTA", adVarChar, 0, 0, 0, 0}});
    s.BeginRow();
    s.Integer(1);
    s.Text("uno");
    s.Text("12.5000");
    s.DateTime(Date::FromParts(2024, 5, 6, 7, 8, 9));
    s.Boolean(true);
    s.Integer(42);
    s.EndRow();
    s.BeginRow();
    s.Real(2.0);
    s.Null();
    s.Real(-0.25);
    s.Text("2024-05-07");
    s.Integer(0);
    s.Real(0.5);
    s.EndRow();
  };
  Recordset r;
  r.Open("SELECT", cn, adOpenStatic, adLockReadOnly);
  Regional::Current().DecimalSeparator = ".";
  EXPECT_EQ(r.LockType(), adLockReadOnly);
  ASSERT_EQ(r.RecordCount(), 2);
  EXPECT_EQ(r.AbsolutePosition(), 1);
  EXPECT_EQ(r.Value("ID"), Variant(int32_t{1}));
  EXPECT_EQ(r.Value("NOMBRE"), Variant("uno"));
  EXPECT_EQ(r.Value("MONTO"), Variant(12.5));
  EXPECT_EQ(r.Fields()["MONTO"].NumericScale(), 4);
  EXPECT_EQ(r.Fields()["MONTO"].Precision(), 19);
  EXPECT_EQ(r.Value("ALTA"), Variant(Date::FromParts(2024, 5, 6, 7, 8, 9)));
  EXPECT_EQ(r.Value("ACTIVO"), Variant(true));
  EXPECT_EQ(r.Value("NOTA"), Variant("42"));
  r.MoveNext();
  EXPECT_EQ(r.Value("ID"), Variant(int32_t{2}));
  EXPECT_TRUE(r.Value("NOMBRE").IsNull());
  EXPECT_EQ(r.Value("MONTO"), Variant(-0.25));
  EXPECT_EQ(r.Value("ALTA"), Variant(Date::FromParts(2024, 5, 7)));
  EXPECT_EQ(r.Value("ACTIVO"), Variant(false));
  EXPECT_EQ(r.Value("NOTA"), Variant("0,5"));  // a number into text: its regional text form
  // Loaded rows can be filtered like any others.
  r.Filter("NOMBRE LIKE 'U%'");
  EXPECT_EQ(r.RecordCount(), 1);
}

// A value its column's type cannot hold is no bad input: the column takes a type that holds it
// (tests/contracts/recordset_unfit_values_db_test.cpp has the cases on the backends).
TEST(RecordsetLoad, ValuesBeyondTheColumnTypeWidenTheColumn) {
  auto cn = std::make_shared<ScriptedConnection>();
  cn->feed = [](RowSink& s) {
    s.Columns({{"A", adSmallInt}, {"B", adDouble}, {"C", adSingle}});
    s.BeginRow();
    s.Integer(70000);
    s.Text("abc");
    s.Real(1e300);
    s.EndRow();
    s.BeginRow();
    s.Real(1e30);
    s.Real(2.5);
    s.Text("1e200");
    s.EndRow();
  };
  Recordset r;
  r.Open("SELECT", cn);
  EXPECT_EQ(r.Fields()["A"].Type(), adDouble);
  EXPECT_EQ(r.Fields()["B"].Type(), adVarWChar);
  EXPECT_EQ(r.Fields()["C"].Type(), adDouble);
  EXPECT_EQ(r.Value("A"), Variant(70000.0));
  EXPECT_EQ(r.Value("B"), Variant("abc"));
  EXPECT_EQ(r.Value("C"), Variant(1e300));
  r.MoveNext();
  EXPECT_EQ(r.Value("A"), Variant(1e30));
  EXPECT_EQ(r.Value("B"), Variant("2.5"));
  EXPECT_EQ(r.Value("C"), Variant(1e200));
}

TEST(RecordsetLoad, BadBackendInputFailsAndLeavesTheRecordsetClosed) {
  struct Case {
    const char* what;
    std::function<void(RowSink&)> feed;
    int32_t number;
  };
  const std::vector<Case> cases = {
      {"too few values",
       [](RowSink& s) {
         s.Columns({{"A", adInteger}, {"B", adInteger}});
         s.BeginRow();
         s.Integer(1);
         s.EndRow();
       },
       err::BadArguments},
      {"too many values",
       [](RowSink& s) {
         s.Columns({{"A", adInteger}});
         s.BeginRow();
         s.Integer(1);
         s.Integer(2);
       },
       err::BadArguments},
      {"row before columns", [](RowSink& s) { s.BeginRow(); }, err::BadArguments},
      {"unknown type",
       [](RowSink& s) {
         s.Columns({{"A", 12345}});
       },
       err::BadArguments},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto cn = std::make_shared<ScriptedConnection>();
    cn->feed = c.feed;
    Recordset r;
    EXPECT_EQ(FailureOf([&] { r.Open("SELECT", cn); }), c.number);
    EXPECT_EQ(r.State(), adStateClosed);
  }
}

TEST(RecordsetLoad, ConnectionMustBeOpenAndRecordsetClosed) {
  auto cn = std::make_shared<ScriptedConnection>();
  cn->feed = [](RowSink& s) { s.Columns({{"A", adInteger}}); };
  cn->open = false;
  Recordset r;
  EXPECT_EQ(FailureOf([&] { r.Open("SELECT", cn); }), err::NoSourceOrConnection);
  cn->open = true;
  r.Open("SELECT", cn);
  EXPECT_EQ(r.RecordCount(), 0);
  EXPECT_EQ(FailureOf([&] { r.Open("SELECT", cn); }), err::ObjectOpen);
  EXPECT_EQ(FailureOf([&] { r.Load(); }), err::ObjectOpen);

  // A statement without a result leaves the recordset closed.
  cn->feed = [](RowSink&) {};
  Recordset none;
  none.Open("UPDATE", cn);
  EXPECT_EQ(none.State(), adStateClosed);
}

// The layout of a column set: kept while the columns stay, new whenever they may have changed.
TEST(RecordsetLoad, LayoutNamesOneColumnSet) {
  auto cn = std::make_shared<ScriptedConnection>();
  cn->feed = [](RowSink& s) {
    s.Columns({{"A", adInteger, 4, 0, 0, 0}, {"B", adVarChar, 10, 0, 0, 0}});
    for (int i = 0; i < 3; ++i) {
      s.BeginRow();
      s.Integer(i);
      s.Text("x");
      s.EndRow();
    }
  };
  Recordset rs;
  EXPECT_EQ(rs.Fields().Layout(), 0u);  // no columns yet
  rs.Open("q", cn);
  const uint64_t first = rs.Fields().Layout();
  EXPECT_NE(first, 0u);
  rs.MoveNext();
  rs.Value("B", Variant("y"));
  EXPECT_EQ(rs.Fields().Layout(), first);           // moves and writes keep it
  EXPECT_EQ(rs.Clone()->Fields().Layout(), first);  // a clone has the same columns
  Recordset other;
  other.Open("q", cn);
  EXPECT_NE(other.Fields().Layout(), first);
  rs.Close();
  const uint64_t closed = rs.Fields().Layout();
  EXPECT_NE(closed, first);
  rs.Open("q", cn);
  EXPECT_NE(rs.Fields().Layout(), first);
  EXPECT_NE(rs.Fields().Layout(), closed);
  Recordset mem;
  mem.Fields().Append("A", adInteger);
  const uint64_t one = mem.Fields().Layout();
  mem.Fields().Append("B", adInteger);
  EXPECT_NE(mem.Fields().Layout(), one);
}

// A statement without a result, opened as a query, leaves the recordset closed.
TEST(RecordsetLoad, StatementWithoutResultLeavesTheRecordsetClosed) {
  auto cn = Connection::Open("sqlite::memory:");
  cn->Execute("CREATE TABLE t (n INTEGER)");
  cn->Execute("INSERT INTO t VALUES (1)");
  for (const char* sql : {"UPDATE t SET n = 2", "DELETE FROM t WHERE n = 5", "SET @x = 1"}) {
    SCOPED_TRACE(sql);
    Recordset r;
    r.Open(sql, cn);
    EXPECT_EQ(r.State(), adStateClosed);
    EXPECT_EQ(r.Fields().Count(), 0);
  }
  Recordset check;
  check.Open("SELECT n FROM t", cn);
  EXPECT_EQ(check.Value("n"), Variant(int32_t{2}));
}

// A text loaded last into a column ends the column's store; scanning it stays inside it.
TEST(RecordsetLoad, TextEndingTheStoreIsFilteredInBounds) {
  auto cn = Connection::Open("sqlite::memory:");
  Recordset r;
  r.Open("SELECT CONCAT('é','aaaaaaaaaaaaaaaa') AS t", cn);
  r.Filter("t LIKE '%AAA%'");
  EXPECT_EQ(r.RecordCount(), 1);
  r.Filter("t = 'É" + std::string(16, 'A') + "'");
  EXPECT_EQ(r.RecordCount(), 1);
}

// Dates are kept between the years 100 and 9999. A database value outside that range (SQLite
// stores whatever it is given) loads as Null, whatever form it comes in.
TEST(RecordsetLoad, DatesOutsideTheRangeLoadAsNull) {
  auto cn = Connection::Open("sqlite::memory:");
  cn->Execute("CREATE TABLE d (i INTEGER, f DATE, g DATETIME)");
  cn->Execute(
      "INSERT INTO d VALUES (1, 1e300, -1e300), (2, 9000000000000000000, 99999999), "
      "(3, 9e999, -9e999), (4, 45000, '2024-02-29 10:00:00'), (5, -657435, 2958466)");
  Recordset r;
  r.Open("SELECT i, f, g FROM d ORDER BY i", cn);
  ASSERT_EQ(r.RecordCount(), 5);
  for (int i = 1; i <= 5; ++i, r.MoveNext()) {
    SCOPED_TRACE(i);
    if (i == 4) {
      EXPECT_EQ(r.Value("f"), Variant(Date(45000)));
      EXPECT_EQ(r.Value("g"), Variant(Date::FromParts(2024, 2, 29, 10)));
      continue;
    }
    EXPECT_TRUE(r.Value("f").IsNull());
    EXPECT_TRUE(r.Value("g").IsNull());
  }
  Stream s;
  r.Save(s);
  s.Position(0);
  Recordset copy;
  copy.Open(s);
  EXPECT_EQ(copy.RecordCount(), 5);
  copy.Filter("f = NULL");
  EXPECT_EQ(copy.RecordCount(), 4);

  // The same rule for every form a backend hands a date over in.
  auto scripted = std::make_shared<ScriptedConnection>();
  scripted->feed = [](RowSink& sink) {
    sink.Columns({{"D", adDBTimeStamp, 8, 0, 0, 0}});
    for (double v : {1e300, -1e300, 9e18, HUGE_VAL, -HUGE_VAL, double(NAN)}) {
      sink.BeginRow();
      sink.Real(v);
      sink.EndRow();
      sink.BeginRow();
      sink.DateTime(Date(v));
      sink.EndRow();
    }
    for (int64_t v : {int64_t{9000000000000000000}, int64_t{99999999}, int64_t{-657435}}) {
      sink.BeginRow();
      sink.Integer(v);
      sink.EndRow();
    }
    sink.BeginRow();
    sink.Integer(2958465);  // 9999-12-31
    sink.EndRow();
  };
  Recordset all;
  all.Open("SELECT", scripted);
  all.Filter("D = NULL");
  EXPECT_EQ(all.RecordCount(), 15);
  all.Filter("D <> NULL");
  ASSERT_EQ(all.RecordCount(), 1);
  EXPECT_EQ(all.Value("D"), Variant(Date::FromParts(9999, 12, 31)));
}

}  // namespace
}  // namespace lum
