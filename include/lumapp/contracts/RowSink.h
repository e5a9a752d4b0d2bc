#pragma once
// The seam between a database backend and a recordset: a backend describes the columns of a
// result, then hands over its rows value by value. The recordset converts each value to its
// column's type while storing it, so no Variant is built per value.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lumapp/base/Date.h"

namespace lum {

struct ColumnInfo {
  std::string Name;
  int Type = 0;             // ADO type code (DataTypeEnum)
  int32_t DefinedSize = 0;  // characters for text columns, else the value's size
  int Attributes = 0;       // FieldAttributeEnum bits
  uint8_t Precision = 0;    // decimal(p,s)
  uint8_t NumericScale = 0;
};

class LUM_API RowSink {
 public:
  virtual ~RowSink() = default;
  virtual void Columns(std::vector<ColumnInfo> columns) = 0;  // once, before any row
  virtual void BeginRow() = 0;
  // One call per column of the row, in column order.
  virtual void Null() = 0;
  virtual void Integer(int64_t value) = 0;
  virtual void Real(double value) = 0;
  virtual void Text(std::string_view value) = 0;  // also decimals as text, and binary bytes
  virtual void DateTime(Date value) = 0;
  virtual void Boolean(bool value) = 0;
  virtual void EndRow() = 0;
  // Whether decimals may come as numbers already rounded to their column's scale (Real, or
  // Integer when whole) instead of as their text ("12.50"); the value read back is the same.
  virtual bool TakesRoundedDecimals() const { return false; }
};

}  // namespace lum
