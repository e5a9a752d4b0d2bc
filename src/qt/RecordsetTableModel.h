#pragma once
// RecordsetTableModel: a QAbstractTableModel over a lum::Recordset that reads the rows on demand,
// without a copy of them. Rows are the recordset's visible rows (its filter applies); the cells are
// read through a private clone, so the recordset's own current row never moves while the view
// draws; the clone takes over the rows the recordset's filter keeps (no second filtering).
// Reaching row N starts from the clone's current row, the first or last row, or the nearest of the
// bookmarks it keeps every kStride rows, whichever is closest.
//
// Call Reset() after the recordset's filter or rows have changed.
#include <QAbstractTableModel>
#include <string>
#include <vector>

#include "lumapp/base/Regional.h"
#include "lumapp/contracts/Recordset.h"

namespace lum::qt {

// VB's "Standard" number format, as FormatNumber writes it: thousands grouped, two decimals, the
// regional decimal separator. The group separator is "." when the decimal separator is ",", else
// ",".
std::string StandardNumberText(double value, const Regional& regional);

class RecordsetTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kStride = 64;

  explicit RecordsetTableModel(RecordsetPtr rs, QObject* parent = nullptr);

  // How a column shows its values: "Standard" for the number format above, "" for the value's
  // ordinary text form; and its alignment.
  void ColumnFormat(int column, std::string format);
  void ColumnAlignment(int column, Qt::Alignment alignment);

  // The row of the recordset's current row, -1 when it has none.
  int CurrentRow() const;
  // The value of a visible row's cell (0-based); Empty when the row does not exist.
  Variant Value(int row, int column) const;
  // The text a cell shows.
  QString Text(int row, int column) const;
  // The bookmark of a visible row, to move the recordset there; Empty when it does not exist.
  Variant Bookmark(int row) const;

  void Reset();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  bool Seek(int row) const;  // moves the clone to a visible row
  void Step(int direction) const;

  RecordsetPtr rs_;
  mutable RecordsetPtr reader_;
  mutable int readerRow_ = -1;                // the clone's row; -1: not placed
  mutable std::vector<Variant> checkpoints_;  // bookmarks of rows 0, kStride, 2 kStride, ...
  int rows_ = 0;
  int columns_ = 0;
  std::vector<std::string> formats_;
  std::vector<Qt::Alignment> alignments_;
};

}  // namespace lum::qt
