#pragma once
// Test helper: a row sink that reads a result and keeps nothing; a test overrides what it watches.
#include <string_view>
#include <vector>

#include "lumapp/contracts/Connection.h"

namespace lum::test {

class IgnoredRows : public RowSink {
 public:
  void Columns(std::vector<ColumnInfo>) override {}
  void BeginRow() override {}
  void Null() override {}
  void Integer(int64_t) override {}
  void Real(double) override {}
  void Text(std::string_view) override {}
  void DateTime(Date) override {}
  void Boolean(bool) override {}
  void EndRow() override {}
};

}  // namespace lum::test
