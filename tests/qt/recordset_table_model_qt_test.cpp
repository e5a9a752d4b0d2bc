// The table model over a recordset: cells read on demand in any order, the recordset's filter,
// its current row untouched, and the "Standard" number text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lumapp/base/Regional.h"
#include "lumapp/contracts/Recordset.h"
#include "qt/RecordsetTableModel.h"

namespace lum::qt {
namespace {

// Checks the number text by itself, then the table model over a recordset of 1000 rows whose
// values follow from the row number, so that a cell read from the wrong row shows at once. The
// table tests share a fixture that fills the recordset, and each puts its own model on it. Model
// and test work on the same recordset: the tests move or filter it directly and watch what the
// model reports. A new filter reaches an existing model through Reset.
TEST(StandardNumberTextTest, TwoDecimalsAndGroupedThousands) {
  Regional dot, comma;
  dot.DecimalSeparator = ".";
  comma.DecimalSeparator = ",";
  // The separators swap roles: a decimal comma brings dots between the thousands. Rounding comes
  // before grouping, so 999.995 becomes 1,000.00, and -0.004 loses its sign on becoming zero.
  // 2.675 is stored slightly below its written value, so rounding the binary number would give
  // 2.67.
  struct Case {
    double value;
    const Regional* regional;
    const char* text;
  } cases[] = {
      {0, &dot, "0.00"},
      {1234.5, &dot, "1,234.50"},
      {1234.5, &comma, "1.234,50"},
      {-1234567.891, &dot, "-1,234,567.89"},
      {999.995, &dot, "1,000.00"},
      {2.675, &dot, "2.68"},  // halves away from zero on the decimal digits
      {0.005, &dot, "0.01"},
      {-0.004, &dot, "0.00"},
      {0.1 + 0.2, &dot, "0.30"},
      {100, &dot, "100.00"},
      {123456, &dot, "123,456.00"},
      {1e15, &dot, "1,000,000,000,000,000.00"},
      {-40, &comma, "-40,00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StandardNumberText(c.value, *c.regional), c.text);
  }
}

// 1000 rows: Numero i, Nombre "fila i", Valor i / 4 (Null every tenth row).
class TableModelTest : public ::testing::Test {
 protected:
  static constexpr int kRows = 1000;
  void SetUp() override {
    rs_ = std::make_shared<Recordset>();
    rs_->Fields().Append("Numero", adInteger);
    rs_->Fields().Append("Nombre", adVarChar, 20);
    rs_->Fields().Append("Valor", adDouble);
    rs_->Open();
    for (int i = 0; i < kRows; ++i) {
      rs_->AddNew();
      rs_->Value("Numero", Variant(int32_t(i)));
      rs_->Value("Nombre", Variant("fila " + std::to_string(i)));
      // Rows 0, 10, 20 and so on leave Valor unset, which makes it Null. Quarters are exact in
      // binary, so the expected texts need no tolerance: row 11 holds 2.75.
      if (i % 10 != 0) rs_->Value("Valor", Variant(i / 4.0));
      rs_->Update();
    }
    // The tests expect to start with the first row current, while adding rows leaves the last one
    // current.
    rs_->MoveFirst();
  }
  RecordsetPtr rs_;
};

TEST_F(TableModelTest, ReadsAnyRowInAnyOrder) {
  RecordsetTableModel m(rs_);
  ASSERT_EQ(m.rowCount(), kRows);
  ASSERT_EQ(m.columnCount(), 3);
  // Jumps both ways across the bookmarks kept every kStride rows, and to both ends.
  const int rows[] = {0, 999, 500, 63, 64, 65, 128, 127, 998, 1, 700, 130, 0, 999, 257};
  for (int row : rows) {
    SCOPED_TRACE(row);
    EXPECT_EQ(m.Value(row, 0), Variant(int32_t(row)));
    EXPECT_EQ(m.index(row, 1).data().toString().toStdString(), "fila " + std::to_string(row));
  }
  // Reading never moves the recordset itself.
  EXPECT_EQ(rs_->AbsolutePosition(), 1);
  // AbsolutePosition counts from 1 and CurrentRow from 0, so both name the first row.
  EXPECT_EQ(m.CurrentRow(), 0);
}

TEST_F(TableModelTest, CellsOutsideTheRowsAreEmpty) {
  RecordsetTableModel m(rs_);
  // One step outside on each side: before the first row, after the last, after the last column and
  // before the first.
  const int cells[][2] = {{-1, 0}, {kRows, 0}, {0, 3}, {0, -1}};
  for (const auto& c : cells) {
    SCOPED_TRACE(std::to_string(c[0]) + "," + std::to_string(c[1]));
    EXPECT_TRUE(m.Value(c[0], c[1]).IsEmpty());
    EXPECT_TRUE(m.Text(c[0], c[1]).isEmpty());
  }
}

TEST_F(TableModelTest, NullShowsEmptyAndFormatsApplyPerColumn) {
  RecordsetTableModel m(rs_);
  EXPECT_EQ(m.Text(10, 2).toStdString(), "");
  EXPECT_EQ(m.Text(11, 2).toStdString(), "2.75");
  m.ColumnFormat(2, "Standard");
  // Null stays empty under a number format too; it does not turn into 0.00.
  EXPECT_EQ(m.Text(10, 2).toStdString(), "");
  EXPECT_EQ(m.Text(11, 2).toStdString(), "2.75");
  EXPECT_EQ(m.Text(999, 2).toStdString(), "249.75");
  // The integer division gives 1000, one past the last row, 999.
  EXPECT_EQ(m.Text(4001 / 4, 2).toStdString(), "");  // past the rows
  m.ColumnFormat(2, "");
  // An empty format goes back to the plain text: 12 / 4 shows as 3, not 3.00.
  EXPECT_EQ(m.Text(12, 2).toStdString(), "3");
  m.ColumnAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
  EXPECT_EQ(m.index(5, 2).data(Qt::TextAlignmentRole).toInt(),
            int(Qt::AlignRight | Qt::AlignVCenter));
  EXPECT_EQ(m.index(5, 1).data(Qt::TextAlignmentRole).toInt(),
            int(Qt::AlignLeft | Qt::AlignVCenter));
  EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString().toStdString(), "Nombre");
}

TEST_F(TableModelTest, FollowsTheFilterAfterReset) {
  RecordsetTableModel m(rs_);
  rs_->Filter("Numero >= 990 OR Numero < 3");
  EXPECT_EQ(m.rowCount(), kRows);  // until told
  m.Reset();
  // Numbers 0 to 2 and 990 to 999 pass the filter, 3 + 10 = 13 rows.
  ASSERT_EQ(m.rowCount(), 13);
  const int expected[] = {0, 1, 2, 990, 991, 992, 993, 994, 995, 996, 997, 998, 999};
  // Going backwards asks for each row after a later one, so reading cannot rely on stepping
  // forward.
  for (int row = 12; row >= 0; --row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(m.Value(row, 0), Variant(int32_t(expected[row])));
  }
  rs_->Filter("");
  m.Reset();
  EXPECT_EQ(m.rowCount(), kRows);
  EXPECT_EQ(m.Value(700, 0), Variant(int32_t(700)));
}

TEST_F(TableModelTest, BookmarksMoveTheRecordsetToARow) {
  // The filter is set before the model is built, so no Reset is needed. It leaves 500 rows,
  // numbered 500 to 999; row 17 is therefore Numero 517.
  rs_->Filter("Numero > 499");
  RecordsetTableModel m(rs_);
  for (int row : {0, 250, 499, 17}) {
    SCOPED_TRACE(row);
    rs_->Bookmark(m.Bookmark(row));
    EXPECT_EQ(rs_->Value("Numero"), Variant(int32_t(500 + row)));
    EXPECT_EQ(m.CurrentRow(), row);
  }
  // The last row is 499, so 500 has no bookmark and gives an empty value.
  EXPECT_TRUE(m.Bookmark(500).IsEmpty());
  rs_->MoveLast();
  rs_->MoveNext();
  EXPECT_EQ(m.CurrentRow(), -1);  // at EOF
}

TEST(TableModelClosedTest, AClosedOrMissingRecordsetShowsNothing) {
  // The field is added but Open is never called, so even the column count must be 0. The second
  // model has no recordset at all.
  auto closed = std::make_shared<Recordset>();
  closed->Fields().Append("A", adInteger);
  RecordsetTableModel a(closed), b(nullptr);
  EXPECT_EQ(a.rowCount(), 0);
  EXPECT_EQ(a.columnCount(), 0);
  EXPECT_EQ(a.CurrentRow(), -1);
  EXPECT_EQ(b.rowCount(), 0);
  EXPECT_TRUE(b.Value(0, 0).IsEmpty());
}

}  // namespace
}  // namespace lum::qt
