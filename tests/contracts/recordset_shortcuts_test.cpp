// The shortcuts of the recordset layer give the results of the plain way: searches that skip the
// folding of rows, a filter narrowed with AND, whole-column Save/Open, and query loading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "lumapp/base/Convert.h"
#include "lumapp/base/Text.h"
#include "lumapp/contracts/Connection.h"
#include "lumapp/contracts/Recordset.h"

namespace lum {
namespace {

RecordsetPtr TextRecordset(const std::vector<std::string>& names) {
  auto rs = std::make_shared<Recordset>();
  rs->Fields().Append("NOMBRE", adVarWChar, 0);
  rs->Fields().Append("N", adInteger);
  rs->Open();
  int n = 0;
  for (const auto& name : names) {
    rs->AddNew();
    rs->Fields()[0].Value(Variant(name));
    rs->Fields()[1].Value(Variant(n++));
  }
  return rs;
}

// The N of the visible rows.
std::vector<int32_t> Visible(Recordset& rs) {
  std::vector<int32_t> out;
  if (rs.RecordCount() == 0) return out;
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) out.push_back(ToInt32(rs.Fields()[1].Value()));
  return out;
}

// Rows whose folded text contains the folded `part`, worked out the slow way.
std::vector<int32_t> Containing(const std::vector<std::string>& names, const std::string& part) {
  std::vector<int32_t> out;
  for (size_t i = 0; i < names.size(); ++i)
    if (FoldCase(names[i]).find(FoldCase(part)) != std::string::npos)
      out.push_back(static_cast<int32_t>(i));
  return out;
}

TEST(RecordsetShortcuts, NonAsciiSearchesMatchTheFoldedRows) {
  // Upper and lower case accented letters, the ASCII run split by a letter, ASCII-only rows.
  std::vector<std::string> foldSafe = {"Zacarías Último", "ultimo sin tilde",
                                       "ÚLTIMA FILA",     "Pérez Díaz",
                                       "PÉREZ",           "perez",
                                       "últim",           "Ú L T I M",
                                       "xxúltimxx",       "",
                                       "ÚLTIMÚLTIM",      "Benítez últ im"};
  // The same rows and two whose characters fold to ASCII (long s, Kelvin sign).
  std::vector<std::string> notFoldSafe = foldSafe;
  notFoldSafe.push_back("ſúltim");       // "ſ" folds to "s"
  notFoldSafe.push_back("\u212Aúltim");  // KELVIN SIGN folds to "k"

  for (const std::vector<std::string>* names : {&foldSafe, &notFoldSafe}) {
    for (const std::string part : {"últim", "ÚLTIM", "pérez", "ú", "sú", "kú", "éRE"}) {
      SCOPED_TRACE(part + (names == &foldSafe ? " (fold-safe)" : " (folding to ASCII)"));
      auto rs = TextRecordset(*names);
      const auto want = Containing(*names, part);
      rs->Filter("NOMBRE LIKE '%" + part + "%'");
      EXPECT_EQ(Visible(*rs), want);
      // Find: the first match from the start, then from the row after it.
      rs->Filter("");
      rs->MoveFirst();
      rs->Find("NOMBRE LIKE '*" + part + "*'");
      if (want.empty()) {
        EXPECT_TRUE(rs->Eof());
      } else {
        ASSERT_FALSE(rs->Eof());
        EXPECT_EQ(ToInt32(rs->Fields()[1].Value()), want[0]);
        rs->Find("NOMBRE LIKE '*" + part + "*'", 1);
        if (want.size() > 1) {
          ASSERT_FALSE(rs->Eof());
          EXPECT_EQ(ToInt32(rs->Fields()[1].Value()), want[1]);
        } else {
          EXPECT_TRUE(rs->Eof());
        }
      }
    }
  }
}

TEST(RecordsetShortcuts, EqualsAndAnchoredPatternsWithAccents) {
  const std::vector<std::string> names = {"Último", "ÚLTIMO", "ultimo", "Últimos", "el último"};
  auto rs = TextRecordset(names);
  struct Case {
    const char* criteria;
    std::vector<int32_t> want;
  } cases[] = {
      {"NOMBRE = 'último'", {0, 1}},           {"NOMBRE <> 'ÚLTIMO'", {2, 3, 4}},
      {"NOMBRE LIKE 'últ%'", {0, 1, 3}},       {"NOMBRE LIKE '%TIMO'", {0, 1, 2, 4}},
      {"NOMBRE LIKE '%_ltimo'", {0, 1, 2, 4}}, {"NOMBRE LIKE 'ú%s'", {3}},
      {"NOMBRE LIKE '%ú%t%o'", {0, 1, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.criteria);
    rs->Filter(c.criteria);
    EXPECT_EQ(Visible(*rs), c.want);
  }
}

// Rows 0..9 with N = row; NOMBRE "even"/"odd".
RecordsetPtr EvenOdd() {
  std::vector<std::string> names;
  for (int i = 0; i < 10; ++i) names.push_back(i % 2 ? "odd" : "even");
  return TextRecordset(names);
}

TEST(RecordsetShortcuts, AndOnTopOfTheFilterInForce) {
  auto rs = EvenOdd();
  rs->Filter("NOMBRE = 'even'");
  rs->Filter("NOMBRE = 'even' AND N > 3");
  EXPECT_EQ(Visible(*rs), (std::vector<int32_t>{4, 6, 8}));
  rs->Filter("NOMBRE = 'even' AND N > 3 AND N < 8");
  EXPECT_EQ(Visible(*rs), (std::vector<int32_t>{4, 6}));

  // OR binds looser than AND: this is "even OR (N = 1 AND N < 5)", not a narrowing.
  rs->Filter("NOMBRE = 'even' OR N = 1");
  rs->Filter("NOMBRE = 'even' OR N = 1 AND N < 5");
  EXPECT_EQ(Visible(*rs), (std::vector<int32_t>{0, 1, 2, 4, 6, 8}));
  rs->Filter("(NOMBRE = 'even' OR N = 1) AND N < 5");
  EXPECT_EQ(Visible(*rs), (std::vector<int32_t>{0, 1, 2, 4}));
}

TEST(RecordsetShortcuts, AndAfterRowsChangedLooksAtEveryRow) {
  auto rs = EvenOdd();
  rs->Filter("NOMBRE = 'even'");
  // Through a clone (same rows): row 1 becomes even, row 2 odd.
  auto clone = rs->Clone();
  clone->Bookmark(Variant(2.0));
  clone->Fields()[0].Value(Variant(std::string("even")));
  clone->Bookmark(Variant(3.0));
  clone->Fields()[0].Value(Variant(std::string("odd")));
  rs->Filter("NOMBRE = 'even' AND N < 5");
  EXPECT_EQ(Visible(*rs), (std::vector<int32_t>{0, 1, 4}));

  // A row added while a filter is in force shows, but a narrowing filter judges it again.
  rs->Filter("NOMBRE = 'odd'");
  rs->AddNew();
  rs->Fields()[0].Value(Variant(std::string("even")));
  rs->Fields()[1].Value(Variant(int32_t{10}));
  EXPECT_EQ(rs->RecordCount(), 6);
  rs->Filter("NOMBRE = 'odd' AND N > 0");
  EXPECT_EQ(Visible(*rs), (std::vector<int32_t>{2, 3, 5, 7, 9}));
}

RecordsetPtr Reopened(Recordset& rs) {
  Stream s;
  rs.Save(s);
  s.Position(0);
  auto copy = std::make_shared<Recordset>();
  copy->Open(s);
  return copy;
}

TEST(RecordsetShortcuts, SaveOpenKeepsRewrittenNullAndLongTexts) {
  // 130 rows (null bits over three words), texts of 1 to 300 bytes (two-byte lengths).
  std::vector<std::string> names;
  for (int i = 0; i < 130; ++i) names.push_back(std::string(1 + i * 7 % 300, 'a' + i % 26) + "Ñ");
  auto rs = TextRecordset(names);
  rs->Bookmark(Variant(3.0));
  rs->Fields()[0].Value(Variant(Null));  // its text stays behind in memory
  names[2].clear();
  rs->Bookmark(Variant(5.0));
  rs->Fields()[0].Value(Variant(std::string("rewritten ÁRBOL")));
  names[4] = "rewritten ÁRBOL";

  for (const bool filtered : {false, true}) {
    SCOPED_TRACE(filtered ? "filtered" : "all rows");
    rs->Filter(filtered ? "N >= 2" : "");
    auto copy = Reopened(*rs);
    ASSERT_EQ(copy->RecordCount(), filtered ? 128 : 130);
    size_t i = filtered ? 2 : 0;
    for (copy->MoveFirst(); !copy->Eof(); copy->MoveNext(), ++i) {
      SCOPED_TRACE(i);
      const Variant v = copy->Fields()[0].Value();
      if (i == 2)
        EXPECT_TRUE(v.IsNull());
      else
        EXPECT_EQ(v, Variant(names[i]));
    }
    // Searches on the copy still ignore case, also across its long texts.
    copy->Filter("NOMBRE LIKE '%árbol%'");
    EXPECT_EQ(Visible(*copy), (std::vector<int32_t>{4}));
    const auto longB =
        std::count_if(names.begin() + (filtered ? 2 : 0), names.end(),
                      [](const std::string& n) { return n.size() > 20 && n[0] == 'b'; });
    ASSERT_GT(longB, 1);
    copy->Filter("NOMBRE LIKE '%" + std::string(20, 'B') + "%'");
    EXPECT_EQ(copy->RecordCount(), longB);
  }
}

// A sink that keeps every value a backend hands over as text or number.
class Texts : public RowSink {
 public:
  std::vector<std::string> values;
  void Columns(std::vector<ColumnInfo>) override {}
  void BeginRow() override {}
  void Null() override { values.push_back("Null"); }
  void Integer(int64_t v) override { values.push_back(std::to_string(v)); }
  void Real(double v) override { values.push_back(std::to_string(v)); }
  void Text(std::string_view v) override { values.emplace_back(v); }
  void DateTime(Date v) override { values.push_back(std::to_string(v.Serial())); }
  void Boolean(bool v) override { values.push_back(v ? "True" : "False"); }
  void EndRow() override {}
};

TEST(RecordsetShortcuts, QueryDecimalsReadAsTheirText) {
  ConnectionPtr cn = Connection::Open("sqlite::memory:");
  cn->Execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v DECIMAL(18,2), w DECIMAL(18,0))");
  // Halves in binary (0.125, 2.5), values just off a half (2.675), large and negative ones.
  const char* values[] = {"0.125", "2.675", "-0.005", "-3.456", "1234567890123.455", "7", "0.1",
                          "2.5",   "-2.5",  "1e20",   "NULL"};
  int id = 0;
  for (const char* v : values)
    cn->Execute("INSERT INTO t VALUES (" + std::to_string(++id) + ", " + v + ", " + v + ")");
  Texts texts;
  cn->Query("SELECT v, w FROM t ORDER BY id", texts);
  Recordset rs;
  rs.Open("SELECT v, w FROM t ORDER BY id", cn, adOpenStatic, adLockReadOnly);
  ASSERT_EQ(rs.RecordCount(), static_cast<int32_t>(std::size(values)));
  size_t k = 0;
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
    for (int32_t c = 0; c < 2; ++c, ++k) {
      SCOPED_TRACE(texts.values[k]);
      const Variant got = rs.Fields()[c].Value();
      if (texts.values[k] == "Null") {
        EXPECT_TRUE(got.IsNull());
        continue;
      }
      const double want = std::stod(texts.values[k]);
      ASSERT_TRUE(got.IsNumeric());
      EXPECT_EQ(ToDouble(got), want);  // exactly the number the text reads as
      EXPECT_FALSE(std::signbit(ToDouble(got)) && want == 0);
    }
  }
}

TEST(RecordsetShortcuts, QueryDatesInEveryForm) {
  ConnectionPtr cn = Connection::Open("sqlite::memory:");
  cn->Execute("CREATE TABLE t (id INTEGER PRIMARY KEY, d DATE, dt DATETIME)");
  struct Case {
    const char* text;
    Date date, dateTime;
  } cases[] = {
      {"2024-01-05", Date::FromParts(2024, 1, 5), Date::FromParts(2024, 1, 5)},
      {"2024-1-5", Date::FromParts(2024, 1, 5), Date::FromParts(2024, 1, 5)},
      {"2024-12-31 23:59:59", Date::FromParts(2024, 12, 31),
       Date::FromParts(2024, 12, 31, 23, 59, 59)},
      {"2000-02-29 00:00:01", Date::FromParts(2000, 2, 29), Date::FromParts(2000, 2, 29, 0, 0, 1)},
      {"1899-12-29 06:00:00", Date::FromParts(1899, 12, 29),
       Date::FromParts(1899, 12, 29, 6, 0, 0)},
      {"1900-03-01", Date::FromParts(1900, 3, 1), Date::FromParts(1900, 3, 1)},
      {"2024-01-05 7:05:00", Date::FromParts(2024, 1, 5), Date::FromParts(2024, 1, 5, 7, 5, 0)},
  };
  int id = 0;
  for (const auto& c : cases)
    cn->Execute("INSERT INTO t VALUES (" + std::to_string(++id) + ", '" + c.text + "', '" + c.text +
                "')");
  Recordset rs;
  rs.Open("SELECT d, dt FROM t ORDER BY id", cn, adOpenStatic, adLockReadOnly);
  ASSERT_EQ(rs.RecordCount(), static_cast<int32_t>(std::size(cases)));
  rs.MoveFirst();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(ToDate(rs.Fields()[0].Value()).Serial(), c.date.Serial());
    EXPECT_DOUBLE_EQ(ToDate(rs.Fields()[1].Value()).Serial(), c.dateTime.Serial());
    rs.MoveNext();
  }
}

}  // namespace
}  // namespace lum
