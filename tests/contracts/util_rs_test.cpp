// cUtilRS: the column test and the independent copy of a recordset.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/contracts/companions/cUtilRS.h"

namespace lum {
namespace {

// Each test gets a new recordset, built without a connection, with three rows: CODIGO 1, NOMBRE 2
// and CIUDAD 3.
class UtilRS : public ::testing::Test {
 protected:
  void SetUp() override {
    rs = std::make_shared<Recordset>();
    // The fields are defined before Open, since the recordset takes its structure from them and
    // not from a query.
    rs->Fields().Append("NomCampo", adVarWChar, 20);
    rs->Fields().Append("IndexC", adInteger);
    rs->Open();
    // Only the first element names std::pair; the list type is deduced from it and the other
    // braces convert to it.
    for (auto [name, index] : {std::pair{"CODIGO", 1}, {"NOMBRE", 2}, {"CIUDAD", 3}}) {
      rs->AddNew();
      rs->Value("NomCampo", Variant(name));
      rs->Value("IndexC", Variant(int32_t{index}));
      rs->Update();
    }
  }
  RecordsetPtr rs;
  cUtilRS util;
};

TEST_F(UtilRS, HasColumnIgnoresLetterCase) {
  struct Case {
    const char* name;
    bool has;
  } cases[] = {
      {"NomCampo", true}, {"nomcampo", true}, {"INDEXC", true}, {"Tabla", false}, {"", false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(util.ExisteCampo(rs, k.name), k.has);
  }
  // Without a recordset the answer is false, not a failure.
  EXPECT_FALSE(util.ExisteCampo(nullptr, "NomCampo"));
}

TEST_F(UtilRS, CopyIsIndependentAndLeavesTheSourceWhereItWas) {
  rs->MoveFirst();
  // Off the first row, so that a copy that moved the source would be noticed.
  rs->MoveNext();  // on NOMBRE
  auto copy = util.Copiar(rs, false, -1);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(ToText(rs->Value("NomCampo")), "NOMBRE");
  EXPECT_EQ(copy->RecordCount(), 3);
  EXPECT_EQ(copy->Fields().Item(0).DefinedSize(), 20);
  EXPECT_EQ(ToText(copy->Value("NomCampo")), "CODIGO");  // the copy starts on its first row

  // Changing or filtering the copy does not show in the source, and the other way round.
  copy->Value("NomCampo", Variant("CAMBIADO"));
  copy->Update();
  copy->Filter("IndexC > 1");
  // The source is still on NOMBRE, so this changes its second row, while the copy changed its
  // first. Each side is then checked at the row the other one changed.
  rs->Value("NomCampo", Variant("ORIGINAL"));
  rs->Update();
  EXPECT_EQ(rs->RecordCount(), 3);
  rs->MoveFirst();
  EXPECT_EQ(ToText(rs->Value("NomCampo")), "CODIGO");
  // The filter hides row 1, which holds the changed value, so it must go before that row can be
  // read.
  copy->Filter("");
  copy->MoveFirst();
  EXPECT_EQ(ToText(copy->Value("NomCampo")), "CAMBIADO");
  copy->MoveNext();
  EXPECT_EQ(ToText(copy->Value("NomCampo")), "NOMBRE");
}

TEST_F(UtilRS, CopyHoldsTheVisibleRowsOnly) {
  rs->Filter("IndexC >= 2");
  auto copy = util.Copiar(rs);
  EXPECT_EQ(copy->RecordCount(), 2);
  // The hidden row was left out of the copy, not carried along under a filter: clearing one would
  // not bring CODIGO back.
  EXPECT_EQ(copy->Filter(), "");
  EXPECT_EQ(ToText(copy->Value("NomCampo")), "NOMBRE");
}

TEST_F(UtilRS, StructureOnlyCopyIsEmptyAndWritable) {
  auto copy = util.Copiar(rs, true);
  EXPECT_EQ(copy->RecordCount(), 0);
  ASSERT_EQ(copy->Fields().Count(), 2);
  EXPECT_EQ(copy->Fields().Item(1).Name(), "IndexC");
  EXPECT_EQ(copy->Fields().Item(1).Type(), adInteger);
  // No Open is called here: the copy comes back open, with its fields defined, and takes rows at
  // once.
  copy->AddNew();
  copy->Value("IndexC", Variant(int32_t{9}));
  copy->Update();
  EXPECT_EQ(copy->RecordCount(), 1);
  EXPECT_EQ(rs->RecordCount(), 3);
}

// A null recordset gives a null copy, but a closed one fails with ObjectClosed.
TEST_F(UtilRS, NoneAndClosedRecordsets) {
  EXPECT_EQ(util.Copiar(nullptr), nullptr);
  rs->Close();
  try {
    util.Copiar(rs);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.Number(), err::ObjectClosed);
  }
}

}  // namespace
}  // namespace lum
