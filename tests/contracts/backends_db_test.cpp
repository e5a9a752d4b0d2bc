// One suite, run on the embedded SQLite backend and on a real MariaDB server (LUM_TEST_MARIADB):
// the same statements must give the same columns and values on both.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <variant>

#include "lumapp/base/Failure.h"
#include "lumapp/base/Regional.h"
#include "lumapp/contracts/AdoEnums.h"
#include "lumapp/contracts/Connection.h"
#include "lumapp/contracts/Recordset.h"
#include "lumapp/contracts/SqlLiterals.h"
#include "support/BackendTest.h"
#include "support/Failures.h"

namespace lum {
namespace {

// Sends SQL through the fixture's connection cn and compares what comes back with fixed tables of
// expected answers. A Collector takes the columns and rows of a query from the connection's
// callbacks and keeps every value as a Cell, whose variant alternative records the kind of value
// delivered; a comparison of Cells thus checks the type along with the value. Query, Scalar and
// FailureOf wrap that for whole results, single values and error numbers. Statements in a test
// build on the ones before them, and several tests create lumconn_t afresh, so each must start
// without the tables of another.
struct NullCell {
  // std::variant compares with == only if its alternatives do; two Nulls count as equal here,
  // unlike in SQL.
  bool operator==(const NullCell&) const = default;
};
using Cell = std::variant<NullCell, int64_t, double, std::string, Date, bool>;

// The case numbers follow the order of the types in Cell, so a change to that list must be made
// here too.
std::string Show(const Cell& c) {
  switch (c.index()) {
    case 0:
      return "Null";
    case 1:
      return "Integer " + std::to_string(std::get<1>(c));
    case 2:
      return "Real " + std::to_string(std::get<2>(c));
    case 3:
      return "Text " + testing::PrintToString(std::get<3>(c));
    case 4:
      return "Date " + std::to_string(std::get<4>(c).Serial());
    default:
      return std::get<5>(c) ? "True" : "False";
  }
}

// A number handed over as a whole number, a real or a decimal text.
double AsNumber(const Cell& c) {
  if (auto* i = std::get_if<int64_t>(&c)) return double(*i);
  if (auto* d = std::get_if<double>(&c)) return *d;
  if (auto* t = std::get_if<std::string>(&c)) return std::stod(*t);
  ADD_FAILURE() << "not a number: " << Show(c);
  // NaN equals nothing, itself included, so the caller's comparison fails as well.
  return NAN;
}

// Keeps whatever a backend hands over.
class Collector : public RowSink {
 public:
  std::vector<ColumnInfo> columns;
  std::vector<std::vector<Cell>> rows;
  int columnCalls = 0;

  void Columns(std::vector<ColumnInfo> c) override {
    columns = std::move(c);
    ++columnCalls;
  }
  // Opens the row that the value callbacks append to through rows.back(); a value arriving before
  // the first BeginRow would touch an empty vector.
  void BeginRow() override { rows.emplace_back(); }
  void Null() override { rows.back().push_back(NullCell{}); }
  void Integer(int64_t v) override { rows.back().push_back(v); }
  void Real(double v) override { rows.back().push_back(v); }
  // Copies the bytes, NULs included, since the view need not stay valid after the call and the
  // rows are read once the query is over.
  void Text(std::string_view v) override { rows.back().push_back(std::string(v)); }
  void DateTime(Date v) override { rows.back().push_back(v); }
  void Boolean(bool v) override { rows.back().push_back(v); }
  // Compares against the columns already received, so Columns must come before the first row ends.
  // A mismatch is recorded without stopping the query.
  void EndRow() override {
    EXPECT_EQ(rows.back().size(), columns.size()) << "a row with the wrong number of values";
  }
};

class Backends : public test::BackendTest {
 protected:
  Collector Query(const std::string& sql) {
    Collector c;
    cn->Query(sql, c);
    return c;
  }
  // The single value of a one-row, one-column query.
  Cell Scalar(const std::string& sql) {
    Collector c = Query(sql);
    EXPECT_EQ(c.rows.size(), 1u) << sql;
    EXPECT_EQ(c.columns.size(), 1u) << sql;
    // After a wrong shape the failure is already recorded; a Null is returned so that the indexing
    // below stays in range.
    if (c.rows.size() != 1 || c.rows[0].size() != 1) return NullCell{};
    return c.rows[0][0];
  }
  // Returns 0 when the statement ran and the Failure's number otherwise; other exceptions pass
  // through. In the test bodies this member hides test::FailureOf, so a lambda has to go to that
  // one by its qualified name.
  int32_t FailureOf(const std::string& sql, std::string* description = nullptr) {
    try {
      Collector c;
      cn->Query(sql, c);
    } catch (const Failure& f) {
      if (description) *description = f.Description();
      return f.Number();
    }
    return 0;
  }

};

// The value in big, 9007199254740993, is 2 to the 53rd plus 1: a trip through double would lose
// its last digit. DECIMAL(10,2) comes back as text at its full scale, so 12.5 reads "12.50", and
// 08:30 is the fraction 8.5 / 24 of a day.
TEST_P(Backends, DeclaredColumnsMapToAdoTypesAndValues) {
  cn->Execute(
      "CREATE TABLE lumconn_types (id INT PRIMARY KEY, name VARCHAR(30), memo TEXT, qty INTEGER, "
      "price DOUBLE, amount DECIMAL(10,2), flag BOOLEAN, d DATE, dt DATETIME, tm TIME, code "
      "CHAR(3), big BIGINT)");
  EXPECT_EQ(cn->Execute("INSERT INTO lumconn_types VALUES (1, 'Ana', 'long text', 7, 2.5, "
                         "12.5, 1, '2024-02-29', '2024-02-29 13:45:10', '08:30:00', 'abc', "
                         "9007199254740993)"),
            1);
  // Leaves every column but id unset, so the second row must give Null for the rest in the loop
  // below.
  EXPECT_EQ(cn->Execute("INSERT INTO lumconn_types (id) VALUES (2)"), 1);
  Collector c = Query("SELECT * FROM lumconn_types ORDER BY id");
  struct Want {
    const char* name;
    int type;
    int32_t size;
    int precision, scale;
    Cell first;
  } want[] = {
      {"id", adInteger, 4, 0, 0, int64_t(1)},
      {"name", adVarWChar, 30, 0, 0, std::string("Ana")},
      {"memo", adVarWChar, 0, 0, 0, std::string("long text")},
      {"qty", adInteger, 4, 0, 0, int64_t(7)},
      {"price", adDouble, 8, 0, 0, 2.5},
      {"amount", adNumeric, 19, 10, 2, std::string("12.50")},
      {"flag", adBoolean, 2, 0, 0, true},
      {"d", adDBDate, 16, 0, 0, Date::FromParts(2024, 2, 29)},
      {"dt", adDBTimeStamp, 16, 0, 0, Date::FromParts(2024, 2, 29, 13, 45, 10)},
      {"tm", adDBTime, 16, 0, 0, Date(8.5 / 24)},
      {"code", adWChar, 3, 0, 0, std::string("abc")},
      {"big", adBigInt, 8, 0, 0, int64_t(9007199254740993)},
  };
  ASSERT_EQ(c.columns.size(), std::size(want));
  ASSERT_EQ(c.rows.size(), 2u);
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(c.columns[i].Name, want[i].name);
    EXPECT_EQ(c.columns[i].Type, want[i].type);
    EXPECT_EQ(c.columns[i].DefinedSize, want[i].size);
    EXPECT_EQ(c.columns[i].Precision, want[i].precision);
    EXPECT_EQ(c.columns[i].NumericScale, want[i].scale);
    // Two dates are compared by serial within 1e-9 of a day, about 0.09 milliseconds, because a
    // time such as 8.5 / 24 has no exact binary form. A Date against another type still goes to
    // the exact comparison and fails there.
    if (std::holds_alternative<Date>(want[i].first) && std::holds_alternative<Date>(c.rows[0][i])) {
      EXPECT_NEAR(std::get<Date>(c.rows[0][i]).Serial(), std::get<Date>(want[i].first).Serial(),
                  1e-9);
    } else {
      EXPECT_EQ(c.rows[0][i], want[i].first) << Show(c.rows[0][i]);
    }
    if (i > 0) {
      EXPECT_EQ(c.rows[1][i], Cell(NullCell{})) << Show(c.rows[1][i]);
    }
  }
  // Attributes is a set of bits: the primary key carries the key flag and not the nullable one,
  // while a plain column is the reverse.
  EXPECT_TRUE(c.columns[0].Attributes & adFldKeyColumn);
  EXPECT_FALSE(c.columns[0].Attributes & adFldIsNullable);
  EXPECT_TRUE(c.columns[1].Attributes & adFldIsNullable);
  EXPECT_FALSE(c.columns[1].Attributes & adFldKeyColumn);
}

// The first and the last day of the date range keep their times: written by the literal writer,
// stored as written and read back into a recordset as the same dates.
TEST_P(Backends, TheFirstAndLastDaysOfTheRangeKeepTheirTimes) {
  cn->Execute("CREATE TABLE lumconn_dates (id INT PRIMARY KEY, dt DATETIME, d DATE)");
  struct Case {
    Date value;
    const char* stored;
  } cases[] = {
      {Date::FromParts(100, 1, 1), "0100-01-01 00:00:00"},
      {Date::FromParts(100, 1, 1, 0, 0, 1), "0100-01-01 00:00:01"},
      {Date::FromParts(100, 1, 1, 12, 58, 48), "0100-01-01 12:58:48"},
      {Date::FromParts(100, 1, 1, 23, 59, 59), "0100-01-01 23:59:59"},
      {Date::FromParts(9999, 12, 31, 0, 0, 1), "9999-12-31 00:00:01"},
      {Date::FromParts(9999, 12, 31, 23, 59, 59), "9999-12-31 23:59:59"},
  };
  int id = 0;
  for (const Case& c : cases) {
    // Ids count up from 1 in the order of cases, and the query sorts by id, so the loop below can
    // walk rows and cases side by side.
    cn->Execute("INSERT INTO lumconn_dates VALUES (" + std::to_string(++id) + ", " +
                SqlDateTime(c.value) + ", " + SqlDate(c.value) + ")");
  }
  Recordset rs;
  // The cast has the database write the value as text, so a wrong literal can be told from a wrong
  // conversion back into a date: t shows the first, dt the second.
  rs.Open("SELECT id, dt, d, CAST(dt AS CHAR) AS t FROM lumconn_dates ORDER BY id", cn);
  ASSERT_EQ(rs.RecordCount(), static_cast<int32_t>(std::size(cases)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(rs.Value("t"), Variant(std::string(c.stored)));
    EXPECT_EQ(rs.Value("dt"), Variant(c.value));
    const CivilDateTime p = c.value.Parts();
    EXPECT_EQ(rs.Value("d"), Variant(Date::FromParts(p.year, p.month, p.day)));
    rs.MoveNext();
  }
}

// The four decimals of the declaration are kept whatever was written: 0 reads back as "0.0000" and
// -3.25 as "-3.2500".
TEST_P(Backends, DecimalsReadBackWithTheirScale) {
  cn->Execute("CREATE TABLE lumconn_t (v DECIMAL(19,4))");
  cn->Execute("INSERT INTO lumconn_t VALUES (0), (12.5), (-3.25), (1234567.8901)");
  Collector c = Query("SELECT v FROM lumconn_t ORDER BY v");
  std::vector<Cell> got;
  for (auto& r : c.rows) got.push_back(r[0]);
  EXPECT_EQ(got, (std::vector<Cell>{std::string("-3.2500"), std::string("0.0000"),
                                    std::string("12.5000"), std::string("1234567.8901")}));
  // A column added later with a text default.
  cn->Execute("ALTER TABLE lumconn_t ADD COLUMN ValorST decimal(19,4) default '0.0000';");
  EXPECT_EQ(Scalar("SELECT ValorST FROM lumconn_t WHERE v = 12.5"), Cell(std::string("0.0000")));
}

TEST_P(Backends, HostileTextsComeBackByteForByte) {
  // The values with a NUL give their lengths, 10 and 1, because building a string from a bare
  // literal stops at the first NUL.
  const std::string values[] = {
      "ends with \\",
      "\\'",
      "\\",
      "'",
      "''",
      "\"double\" 'single'",
      std::string("nul\0inside", 10),
      std::string("\0", 1),
      "line\nbreak\r\n\ttab",
      "100% of a_b",
      "\\% \\_ \\0 \\n",
      "\x1A ctrl-z",
      "emoji \xF0\x9F\x98\x80 and ñ, Ω",
      "'); DROP TABLE lumconn_t; --",
      "",
  };
  cn->Execute("CREATE TABLE lumconn_t (id INT, v VARCHAR(60))");
  int id = 0;
  for (const std::string& v : values) {
    SCOPED_TRACE(testing::PrintToString(v));
    EXPECT_EQ(Scalar("SELECT " + SqlText(v) + " AS v"), Cell(v));
    ++id;
    EXPECT_EQ(cn->Execute("INSERT INTO lumconn_t VALUES (" + std::to_string(id) + ", " +
                           SqlText(v) + ")"),
              1);
    EXPECT_EQ(Scalar("SELECT v FROM lumconn_t WHERE id = " + std::to_string(id)), Cell(v));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM lumconn_t WHERE v = " + SqlText(v) +
                     " AND id = " + std::to_string(id)),
              Cell(int64_t(1)));
  }
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM lumconn_t"), Cell(int64_t(std::size(values))));
  // Numbers written bare are read as numbers.
  EXPECT_EQ(AsNumber(Scalar("SELECT " + SqlNumber(std::string_view("-12.5")) + " * 2 AS v")), -25);
}

TEST_P(Backends, ExecuteReturnsTheAffectedRows) {
  EXPECT_EQ(cn->Execute("CREATE TABLE lumconn_t (id INT PRIMARY KEY, v VARCHAR(10))"), 0);
  EXPECT_EQ(cn->Execute("INSERT INTO lumconn_t VALUES (1, 'a'), (2, 'b'), (3, 'c')"), 3);
  EXPECT_EQ(cn->Execute("UPDATE lumconn_t SET v = 'x' WHERE id >= 2"), 2);
  EXPECT_EQ(cn->Execute("UPDATE lumconn_t SET v = 'x' WHERE id = 99"), 0);
  EXPECT_EQ(cn->Execute("DELETE FROM lumconn_t WHERE id = 1"), 1);
  EXPECT_EQ(cn->Execute("SELECT * FROM lumconn_t"), 0);
  // The count is left unchecked because MySQL counts both the deleted and the inserted row for one
  // REPLACE.
  cn->Execute("REPLACE INTO lumconn_t (id, v) VALUES (2, 'new')");
  EXPECT_EQ(Scalar("SELECT v FROM lumconn_t WHERE id = 2"), Cell(std::string("new")));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM lumconn_t"), Cell(int64_t(2)));
}

// The condition name = 'a  ' matches because trailing blanks do not count in the comparison. In
// LIKE the underscore stands for one character, so 'x_y' finds both x_y and xzy, while the escaped
// form finds just the first. With name <> 'B' six of the seven rows remain.
TEST_P(Backends, TextComparisonsIgnoreLetterCase) {
  cn->Execute("CREATE TABLE lumconn_names (id INT, name VARCHAR(30))");
  cn->Execute(
      "INSERT INTO lumconn_names VALUES (1, 'ÑANDÚ'), (2, 'b'), (3, 'C'), (4, 'a'), (5, 'Ñandú "
      "veloz'), (6, 'x_y'), (7, 'xzy')");
  struct Case {
    const char* where;
    int64_t count;
  } cases[] = {
      {"name = 'ñandú'", 1},     {"name LIKE '%ñandú%'", 2},
      {"name LIKE 'ñ%'", 2},     {"name = 'A'", 1},
      {"name = 'a  '", 1},       {"name <> 'B'", 6},
      {"name IN ('c', 'B')", 2}, {"name LIKE 'x\\_y'", 1},
      {"name LIKE 'x_y'", 2},    {"name > 'B' AND name < 'D'", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    EXPECT_EQ(Scalar(std::string("SELECT COUNT(*) FROM lumconn_names WHERE ") + c.where),
              Cell(c.count));
  }
  // Plain byte order would put C before a; the expected a, b, C shows that sorting ignores case
  // too.
  Collector ordered = Query("SELECT name FROM lumconn_names WHERE id <= 4 ORDER BY name");
  std::vector<Cell> names;
  for (auto& r : ordered.rows) names.push_back(r[0]);
  EXPECT_EQ(names, (std::vector<Cell>{std::string("a"), std::string("b"), std::string("C"),
                                      std::string("ÑANDÚ")}));
}

TEST_P(Backends, SpeaksTheMysqlDialect) {
  cn->Execute(
      "CREATE TABLE 04_lumconn (Codigo VARCHAR(10), FormEspecifico BOOLEAN, "
      "OperacionST VARCHAR(5), IdxST INT, IndexC INT)");
  // OperacionST is Null, empty and '3', so the sum at the end of the test is 1 + 1 + 3 = 5.
  cn->Execute(
      "INSERT INTO 04_lumconn VALUES ('1105', 0, NULL, 5, 1), ('2205', 1, '', 6, 2), "
      "(\"3305\", 1, '3', 7, 3)");
  // The expression 1--1 is 1 minus -1, giving 2, because MySQL takes -- as a comment only with a
  // blank after it. A double-quoted word is a text, CONCAT with a Null gives Null, and a variable
  // never set is Null.
  struct Case {
    std::string sql;
    Cell want;
  } cases[] = {
      {"SELECT COUNT(*) FROM 04_lumconn c WHERE !(c.FormEspecifico)", int64_t(1)},
      {"SELECT COUNT(*) FROM 04_lumconn WHERE !FormEspecifico AND Codigo LIKE '1%'", int64_t(1)},
      {"SELECT COUNT(*) FROM 04_lumconn WHERE Codigo = \"3305\"", int64_t(1)},
      {"SELECT ISNULL(NULL) AS v", int64_t(1)},
      {"SELECT ISNULL('x') AS v", int64_t(0)},
      {"SELECT IFNULL(NULL, 'y') AS v", std::string("y")},
      {"SELECT CONCAT('a', 1, 'b') AS v", std::string("a1b")},
      {"SELECT CONCAT('a', NULL) AS v", NullCell{}},
      {"SELECT 'it\\'s' AS v", std::string("it's")},
      {"SELECT 'a\\tb' AS v", std::string("a\tb")},
      {"SELECT @lumconn_never_set IS NULL AS v", int64_t(1)},
      {"SELECT 1 AS v;", int64_t(1)},
      {"SELECT 2 AS v -- trailing comment", int64_t(2)},
      {"SELECT 3 AS v # MySQL comment", int64_t(3)},
      {"SELECT 1--1 AS v", int64_t(2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    Cell got = Scalar(c.sql);
    EXPECT_EQ(got, c.want) << Show(got);
  }
  // MariaDB sums in decimal, SQLite in whole numbers: the same value either way.
  EXPECT_EQ(AsNumber(Scalar("SELECT SUM(IF(OperacionST IS NULL OR OperacionST = '', 1, "
                            "OperacionST)) FROM 04_lumconn")),
            5);
}

// A statement asked again, with other values or after the table changed, answers for the values
// and the table as they are now (the SQLite connection keeps statements it compiled).
TEST_P(Backends, AQueryAskedAgainAnswersForItsValuesAndTheTableAsTheyAreNow) {
  cn->Execute("CREATE TABLE lumconn_again (id INT PRIMARY KEY, name VARCHAR(10))");
  cn->Execute("INSERT INTO lumconn_again VALUES (1, 'ana'), (2, 'Luis'), (3, '')");
  // Joins the ids into one text, such as "Integer 1;Integer 3;", so a single comparison covers
  // which rows matched, their order and their type; no match gives an empty text.
  const auto ids = [&](const std::string& where) {
    std::string out;
    const std::string sql = "SELECT id FROM lumconn_again WHERE " + where + " ORDER BY id";
    for (const auto& row : Query(sql).rows) out += Show(row.at(0)) + ";";
    return out;
  };
  struct Case {
    const char* where;
    const char* ids;
  } cases[] = {
      {"name = 'ana'", "Integer 1;"},
      {"name = 'luis'", "Integer 2;"},
      {"name = 'ANA'", "Integer 1;"},
      {"name = 'nadie'", ""},
      {"name IN ('ana', 'LUIS')", "Integer 1;Integer 2;"},
      {"name IN ('luis', 'nadie')", "Integer 2;"},
      {"name LIKE 'l%'", "Integer 2;"},
      {"name LIKE 'A%'", "Integer 1;"},
      {"id = '3'", "Integer 3;"},
      {"id = '2'", "Integer 2;"},
      {"name <> ''", "Integer 1;Integer 2;"},
      {"name = '' OR name = 'ana'", "Integer 1;Integer 3;"},
  };
  // Several cases differ just in their literals, so a value left over from an earlier run would
  // give the wrong ids; the second round asks texts that have all run before.
  for (int round = 0; round < 2; ++round) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.where);
      EXPECT_EQ(ids(c.where), c.ids);
    }
  }
  // The literals of the select list still name their columns.
  Collector named = Query("SELECT 'x', name FROM lumconn_again WHERE name = 'ana'");
  ASSERT_EQ(named.columns.size(), 2u);
  // A literal in the select list names its column, so taking it out of the text as a parameter
  // would lose the name x.
  EXPECT_EQ(named.columns[0].Name, "x");
  EXPECT_EQ(named.columns[1].Name, "name");
  ASSERT_EQ(named.rows.size(), 1u);
  EXPECT_EQ(named.rows[0][0], Cell(std::string("x")));

  // A column added: the same query gives it.
  const std::string all = "SELECT * FROM lumconn_again WHERE name = 'ana'";
  // Runs the query once before the table changes, so that the run after ALTER TABLE repeats a text
  // already seen; without it nothing kept could be out of date.
  ASSERT_EQ(Query(all).columns.size(), 2u);
  cn->Execute("ALTER TABLE lumconn_again ADD COLUMN qty INT");
  cn->Execute("UPDATE lumconn_again SET qty = 5");
  Collector wider = Query(all);
  ASSERT_EQ(wider.columns.size(), 3u);
  EXPECT_EQ(wider.columns[2].Name, "qty");
  EXPECT_EQ(wider.columns[2].Type, adInteger);
  ASSERT_EQ(wider.rows.size(), 1u);
  EXPECT_EQ(wider.rows[0][2], Cell(int64_t(5)));

  // The table made again with another type: the same query reads it as that type.
  const std::string one = "SELECT name FROM lumconn_again WHERE id = 1";
  EXPECT_EQ(Query(one).columns.at(0).Type, adVarWChar);
  // Same table and column names with another type: a kept statement must not go on describing name
  // as text.
  cn->Execute("DROP TABLE lumconn_again");
  cn->Execute("CREATE TABLE lumconn_again (id INT PRIMARY KEY, name DATE)");
  cn->Execute("INSERT INTO lumconn_again VALUES (1, '2024-02-29')");
  Collector dated = Query(one);
  EXPECT_EQ(dated.columns.at(0).Type, adDBDate);
  ASSERT_EQ(dated.rows.size(), 1u);
  EXPECT_EQ(dated.rows[0][0], Cell(Date::FromParts(2024, 2, 29)));
  cn->Execute("DROP TABLE lumconn_again");
  // With the table gone the repeated query has to fail rather than answer from what was kept.
  EXPECT_NE(FailureOf(one), 0);
}

// Many different statements in turn, then the first ones again: each still gives its own rows.
TEST_P(Backends, ManyDifferentStatementsEachKeepTheirOwnAnswer) {
  cn->Execute("CREATE TABLE lumconn_many (id INT PRIMARY KEY, v INT)");
  std::string values;
  // Builds "(0, 0), (1, 7), (2, 14)" and so on, one INSERT for 200 rows. The answer i * 7 differs
  // for every id, so a mix-up between statements shows.
  for (int i = 0; i < 200; ++i)
    values += (i ? ", (" : "(") + std::to_string(i) + ", " + std::to_string(i * 7) + ")";
  cn->Execute("INSERT INTO lumconn_many VALUES " + values);
  // The second round returns to a text after 199 others have run, and the answer must be the same
  // whether or not its statement was kept that long.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 200; ++i) {
      SCOPED_TRACE(i);
      // A text of its own per i: a number is not taken as a parameter.
      EXPECT_EQ(Scalar("SELECT v FROM lumconn_many WHERE id = " + std::to_string(i)),
                Cell(int64_t(i * 7)));
    }
  }
}

TEST_P(Backends, ServerVariablesAreRememberedPerConnection) {
  cn->Execute("CREATE TABLE lumconn_t (IdxST INT, IndexC INT)");
  cn->Execute("INSERT INTO lumconn_t VALUES (10, 1)");
  // In IF, -1 counts as true and picks IdxST, 10; after the change to 0 the condition is false and
  // picks IndexC, 1. The second query writes @stbd, so variable names ignore case.
  EXPECT_EQ(cn->Execute("SET @StBD = -1"), 0);
  EXPECT_EQ(Scalar("SELECT IF(@StBD, IdxST, IndexC) AS IndexC FROM lumconn_t"), Cell(int64_t(10)));
  cn->Execute("SET @StBD = 0");
  EXPECT_EQ(Scalar("SELECT IF(@stbd, IdxST, IndexC) AS IndexC FROM lumconn_t"), Cell(int64_t(1)));
  cn->Execute("SET @a = 'x', @b = 'y'");
  EXPECT_EQ(Scalar("SELECT CONCAT(@a, @b, @StBD) AS v"), Cell(std::string("xy0")));
  // A second connection has its own variables.
  if (Backend() == "sqlite") {
    // On cn the variable @a holds 'x', so a Null here shows that the variables belong to the
    // connection.
    ConnectionPtr other = Connection::Open("sqlite::memory:");
    Collector c;
    other->Query("SELECT @a IS NULL AS v", c);
    EXPECT_EQ(c.rows.at(0).at(0), Cell(int64_t(1)));
  }
}

TEST_P(Backends, DateFunctionsGiveDates) {
  Collector c = Query("SELECT NOW() AS n, CURDATE() AS d");
  ASSERT_EQ(c.columns.size(), 2u);
  EXPECT_EQ(c.columns[0].Type, adDBTimeStamp);
  EXPECT_EQ(c.columns[1].Type, adDBDate);
  ASSERT_EQ(c.rows.size(), 1u);
  ASSERT_TRUE(std::holds_alternative<Date>(c.rows[0][0])) << Show(c.rows[0][0]);
  ASSERT_TRUE(std::holds_alternative<Date>(c.rows[0][1])) << Show(c.rows[0][1]);
  const double now = std::get<Date>(c.rows[0][0]).Serial();
  EXPECT_NEAR(now, Clock::Now().Serial(), 10.0 / (24 * 60));  // same clock, within minutes
  // The whole part of a serial is the day, so NOW() without its time must equal CURDATE().
  EXPECT_EQ(std::floor(now), std::get<Date>(c.rows[0][1]).Serial());
}

// SQLite's NOW(), CURDATE() and CURTIME() write the library's clock, to the second, in any year
// of the range.
TEST_P(Backends, SqliteClockFunctionsGiveTheFixedClockExactly) {
  if (Backend() != "sqlite") GTEST_SKIP() << "the server keeps its own clock";
  for (const Date fixed :
       {Date::FromParts(987, 10, 2, 1, 2, 3), Date::FromParts(2024, 2, 29, 23, 59, 58)}) {
    const CivilDateTime p = fixed.Parts();
    SCOPED_TRACE(p.year);
    Clock::Fix(fixed);
    Collector c = Query("SELECT NOW() AS n, CURDATE() AS d, CURTIME() AS t");
    // Released before the assertions, because a failed ASSERT leaves the test at once and a clock
    // still fixed would carry over into later tests.
    Clock::Release();
    ASSERT_EQ(c.rows.size(), 1u);
    ASSERT_EQ(c.rows[0].size(), 3u);
    EXPECT_EQ(c.rows[0][0], Cell(fixed)) << Show(c.rows[0][0]);
    EXPECT_EQ(c.rows[0][1], Cell(Date::FromParts(p.year, p.month, p.day))) << Show(c.rows[0][1]);
    EXPECT_EQ(c.rows[0][2], Cell(Date::FromParts(1899, 12, 30, p.hour, p.minute, p.second)))
        << Show(c.rows[0][2]);
  }
}

TEST_P(Backends, BadStatementsFailWithTheServersMessage) {
  struct Case {
    const char* sql;
    // An empty text is found in any message, so for those cases just the number and a message that
    // is not empty are checked.
    const char* inMessage;
  } cases[] = {
      {"SELEC 1", "SELEC"},
      {"SELECT * FROM lumconn_missing", "lumconn_missing"},
      {"SELECT 1; SELECT 2", ""},
      {"SELECT 'unterminated", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    std::string description;
    EXPECT_EQ(FailureOf(c.sql, &description), err::ProviderError);
    EXPECT_FALSE(description.empty());
    EXPECT_NE(description.find(c.inMessage), std::string::npos) << description;
  }
  try {
    cn->Execute("INSERT INTO lumconn_missing VALUES (1)");
    FAIL() << "ran";
  } catch (const Failure& f) {
    EXPECT_EQ(f.Number(), err::ProviderError);
  }
  // The connection is still usable after a failure.
  EXPECT_EQ(Scalar("SELECT 5 AS v"), Cell(int64_t(5)));
}

TEST_P(Backends, AClosedConnectionRefusesWork) {
  cn->Close();
  EXPECT_FALSE(cn->IsOpen());
  // Both Query and Execute report ObjectClosed, not the ProviderError a bad statement gives.
  EXPECT_EQ(FailureOf("SELECT 1"), err::ObjectClosed);
  try {
    cn->Execute("SELECT 1");
    FAIL();
  } catch (const Failure& f) {
    EXPECT_EQ(f.Number(), err::ObjectClosed);
  }
}

// A statement text runs whole or not at all: a NUL byte outside a literal (where SQLite would
// stop reading) and a second statement are refused before anything runs, by Execute and Query.
TEST_P(Backends, TextsThatCannotRunWholeAreRefusedAndRunNothing) {
  cn->Execute("CREATE TABLE lumconn_t (id INT, v VARCHAR(10))");
  cn->Execute("INSERT INTO lumconn_t VALUES (1, 'a'), (2, 'b')");
  using namespace std::string_literals;
  // Cut at its NUL, the first text would be a DELETE without WHERE and empty the table. The s
  // suffix builds the string with its full length, so the NUL and what follows reach the
  // connection.
  struct Case {
    std::string sql;
    const char* inMessage;  // on both backends; "" where the server words it its own way
  } cases[] = {
      {"DELETE FROM lumconn_t \0 WHERE id = 1"s, "NUL"},
      {"DELETE FROM lumconn_t WHERE id = 1\0"s, "NUL"},
      {"DELETE FROM lumconn_t WHERE id = 1 \0 OR 1"s, "NUL"},
      {"DELETE FROM lumconn_t -- \0\nWHERE id = 1"s, "NUL"},
      {"DELETE FROM lumconn_t /* \0 */ WHERE id = 1"s, "NUL"},
      {"DELETE FROM `lumconn\0_t` WHERE id = 1"s, "NUL"},
      {"DELETE FROM lumconn_t WHERE v = @`a\0b`"s, "NUL"},
      {"DELETE FROM lumconn_t WHERE id = 1; DELETE FROM lumconn_t"s, ""},
      {"DELETE FROM lumconn_t WHERE id = 1;DELETE FROM lumconn_t;"s, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.sql));
    for (bool query : {false, true}) {
      std::string description;
      const int32_t number = test::FailureOf([&] {
        try {
          if (query) {
            Collector sink;
            cn->Query(c.sql, sink);
          } else {
            cn->Execute(c.sql);
          }
        } catch (const Failure& f) {
          description = f.Description();
          throw;
        }
      });
      EXPECT_EQ(number, err::ProviderError) << (query ? "Query" : "Execute");
      EXPECT_NE(description.find(c.inMessage), std::string::npos) << description;
      // Both rows must still be there after every attempt, which shows that no part of the text
      // ran, not even the first of two statements.
      EXPECT_EQ(Scalar("SELECT COUNT(*) FROM lumconn_t"), Cell(int64_t(2)));
    }
  }
  // Inside a text literal a NUL is data.
  const std::string nul = "x\0y"s;
  EXPECT_EQ(cn->Execute("INSERT INTO lumconn_t VALUES (3, '" + nul + "')"), 1);
  EXPECT_EQ(Scalar("SELECT v FROM lumconn_t WHERE id = 3"), Cell(nul));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM lumconn_t WHERE v = '" + nul + "'"), Cell(int64_t(1)));
}

// A misspelt column is an error on both backends, also when its name begins with a digit or is
// written in backquotes (SQLite would read an unknown double-quoted name as a text).
TEST_P(Backends, UnknownColumnsFailWhateverTheirSpelling) {
  cn->Execute("CREATE TABLE 04_lumconn (Codigo VARCHAR(10), 2nombre VARCHAR(10))");
  cn->Execute("INSERT INTO 04_lumconn VALUES ('1105', 'caja'), ('2205', 'bancos')");
  // The right spellings are tried first, so the failures below come from the misspelt names and
  // not from the digit or the backquotes.
  EXPECT_EQ(Scalar("SELECT 2nombre FROM 04_lumconn WHERE Codigo = '2205'"),
            Cell(std::string("bancos")));
  EXPECT_EQ(Scalar("SELECT c.`2nombre` FROM `04_lumconn` c WHERE `Codigo` = '1105'"),
            Cell(std::string("caja")));
  // Comparing 2nombrex with '2nombrex' is the telling case: were the unknown name read as a text,
  // the condition would hold for every row and no error would appear.
  struct Case {
    const char* sql;
    const char* name;
  } cases[] = {
      {"SELECT 2nombrex FROM 04_lumconn", "2nombrex"},
      {"SELECT Codigo FROM 04_lumconn WHERE 2nombrex = '2nombrex'", "2nombrex"},
      {"SELECT `nombrex` FROM 04_lumconn", "nombrex"},
      {"SELECT Codigo FROM 04_lumconn WHERE `nombrex` = 'nombrex'", "nombrex"},
      {"SELECT Codigo FROM 04_lumconn ORDER BY `2nombrex`", "2nombrex"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    std::string description;
    EXPECT_EQ(FailureOf(c.sql, &description), err::ProviderError);
    EXPECT_NE(description.find(c.name), std::string::npos) << description;
  }
}

// TEST_P just defines the cases; they run for the backends this line gives the suite.
LUM_BACKEND_SUITE(Backends);

}  // namespace
}  // namespace lum
