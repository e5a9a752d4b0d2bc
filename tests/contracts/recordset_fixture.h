#pragma once
// What the recordset tests share: a five-row recordset over the column kinds a pick list works
// with, and the failure number of a piece of code.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lumapp/base/Failure.h"
#include "lumapp/base/Regional.h"
#include "lumapp/contracts/Recordset.h"
#include "support/Failures.h"

namespace lum {

using test::FailureOf;

// Five rows over the column kinds a pick list works with.
class SampleRecordset : public ::testing::Test {
 protected:
  void SetUp() override {
    Regional::Current().DecimalSeparator = ".";
    rs = std::make_shared<Recordset>();
    rs->Fields().Append("CODIGO", adVarChar, 10);
    rs->Fields().Append("NOMBRE", adVarWChar, 40);
    rs->Fields().Append("CANT", adInteger);
    rs->Fields().Append("PRECIO", adDouble);
    rs->Fields().Append("FECHA", adDBTimeStamp);
    rs->CursorType(adOpenStatic);
    rs->LockType(adLockOptimistic);
    rs->Open();
    Add("A001", "Tornillo hexagonal", 10, 1.5, Date::FromParts(2024, 1, 5));
    Add("A002", "Tuerca O'Hara", 0, 0.25, Date::FromParts(2024, 1, 20, 10, 30));
    Add("B010", "ÑANDÚ azul", 250, 12, Date::FromParts(2024, 2, 1));
    Add("B011", "Arandela", Variant(Null), 0.1, Date::FromParts(2024, 3, 15));
    Add("C100", "tornillo largo", 5, 3.75, Date::FromParts(2023, 12, 31));
    rs->MoveFirst();
  }

  void Add(const char* code, const char* name, const Variant& qty, double price, Date when) {
    rs->AddNew();
    rs->Value("CODIGO", code);
    rs->Value("NOMBRE", name);
    rs->Value("CANT", qty);
    rs->Value("PRECIO", price);
    rs->Value("FECHA", when);
    rs->Update();
  }

  // The codes of the visible rows, in order, read by walking the recordset.
  static std::vector<std::string> Codes(Recordset& r) {
    std::vector<std::string> out;
    if (r.RecordCount() == 0) return out;
    r.MoveFirst();
    for (; !r.Eof(); r.MoveNext()) out.push_back(r.Value("CODIGO").Text());
    return out;
  }
  std::string Current() { return rs->Value("CODIGO").Text(); }

  std::shared_ptr<Recordset> rs;
};

}  // namespace lum
