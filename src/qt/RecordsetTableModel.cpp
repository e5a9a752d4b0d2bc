#include "qt/RecordsetTableModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "lumapp/base/Convert.h"
#include "lumapp/base/Format.h"

namespace lum::qt {

std::string StandardNumberText(double value, const Regional& regional) {
  // The grouping follows the decimal separator, whatever the regional group separator is.
  const std::string_view group = regional.DecimalSeparator == "," ? "." : ",";
  if (regional.GroupSeparator == group) return FormatNumber(value, "Standard", regional);
  Regional grouped = regional;
  grouped.GroupSeparator = std::string(group);
  return FormatNumber(value, "Standard", grouped);
}

RecordsetTableModel::RecordsetTableModel(RecordsetPtr rs, QObject* parent)
    : QAbstractTableModel(parent), rs_(std::move(rs)) {
  Reset();
}

void RecordsetTableModel::ColumnFormat(int column, std::string format) {
  if (column < 0) return;
  if (int(formats_.size()) <= column) formats_.resize(size_t(column) + 1);
  formats_[size_t(column)] = std::move(format);
  if (column < columns_ && rows_ > 0)
    emit dataChanged(index(0, column), index(rows_ - 1, column), {Qt::DisplayRole});
}

void RecordsetTableModel::ColumnAlignment(int column, Qt::Alignment alignment) {
  if (column < 0) return;
  if (int(alignments_.size()) <= column)
    alignments_.resize(size_t(column) + 1, Qt::AlignLeft | Qt::AlignVCenter);
  alignments_[size_t(column)] = alignment;
  if (column < columns_ && rows_ > 0)
    emit dataChanged(index(0, column), index(rows_ - 1, column), {Qt::TextAlignmentRole});
}

void RecordsetTableModel::Reset() {
  beginResetModel();
  reader_.reset();
  checkpoints_.clear();
  readerRow_ = -1;
  rows_ = columns_ = 0;
  try {
    if (rs_ && rs_->State() == adStateOpen) {
      reader_ = rs_->CloneFiltered();
      rows_ = reader_->RecordCount();
      columns_ = rs_->Fields().Count();
      if (rows_ > 0) {
        reader_->MoveFirst();
        readerRow_ = 0;
        checkpoints_.push_back(reader_->Bookmark());
      }
    }
  } catch (const std::exception&) {
    // A recordset that cannot be read shows no rows.
    reader_.reset();
    rows_ = columns_ = 0;
    readerRow_ = -1;
  }
  endResetModel();
}

void RecordsetTableModel::Step(int direction) const {
  if (direction > 0) {
    reader_->MoveNext();
    ++readerRow_;
    if (readerRow_ % kStride == 0 && size_t(readerRow_ / kStride) == checkpoints_.size())
      checkpoints_.push_back(reader_->Bookmark());
  } else {
    reader_->MovePrevious();
    --readerRow_;
  }
}

bool RecordsetTableModel::Seek(int row) const {
  if (!reader_ || row < 0 || row >= rows_) return false;
  if (row == readerRow_) return true;
  try {
    const size_t k = std::min(size_t(row / kStride), checkpoints_.size() - 1);
    const int fromCheckpoint = row - int(k) * kStride;
    const int fromLast = rows_ - 1 - row;
    const int fromHere = readerRow_ >= 0 ? std::abs(row - readerRow_) : rows_;
    if (fromCheckpoint < fromHere && fromCheckpoint <= fromLast) {
      reader_->Bookmark(checkpoints_[k]);
      readerRow_ = int(k) * kStride;
    } else if (fromLast < fromHere) {
      reader_->MoveLast();
      readerRow_ = rows_ - 1;
    }
    while (readerRow_ < row) Step(+1);
    while (readerRow_ > row) Step(-1);
    if (reader_->Bof() || reader_->Eof()) {
      readerRow_ = -1;
      return false;
    }
    return true;
  } catch (const std::exception&) {
    readerRow_ = -1;
    return false;
  }
}

int RecordsetTableModel::CurrentRow() const {
  try {
    if (!rs_ || rs_->State() != adStateOpen || rs_->Bof() || rs_->Eof()) return -1;
    const int pos = rs_->AbsolutePosition();
    return pos >= 1 ? pos - 1 : -1;
  } catch (const std::exception&) {
    return -1;
  }
}

Variant RecordsetTableModel::Value(int row, int column) const {
  if (column < 0 || column >= columns_ || !Seek(row)) return {};
  try {
    return reader_->Fields().Item(column).Value();
  } catch (const std::exception&) {
    return {};
  }
}

Variant RecordsetTableModel::Bookmark(int row) const {
  if (!Seek(row)) return {};
  try {
    return reader_->Bookmark();
  } catch (const std::exception&) {
    return {};
  }
}

QString RecordsetTableModel::Text(int row, int column) const {
  const Variant v = Value(row, column);
  if (v.IsNull() || v.IsEmpty() || v.IsObject()) return {};
  try {
    const std::string& format =
        size_t(column) < formats_.size() ? formats_[size_t(column)] : std::string();
    // A named number format applies to numbers; a date keeps its date text.
    if (format == "Standard" && v.IsNumeric())
      return QString::fromStdString(StandardNumberText(ToDouble(v), Regional::Current()));
    return QString::fromStdString(v.ToText());
  } catch (const std::exception&) {
    return {};
  }
}

int RecordsetTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int RecordsetTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columns_;
}

QVariant RecordsetTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) return Text(index.row(), index.column());
  if (role == Qt::TextAlignmentRole) {
    if (size_t(index.column()) < alignments_.size())
      return QVariant::fromValue(alignments_[size_t(index.column())]);
    return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
  }
  return {};
}

QVariant RecordsetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  if (section < 0 || section >= columns_) return {};
  try {
    return QString::fromStdString(rs_->Fields().Item(section).Name());
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace lum::qt
