// The free recordset built from a column definition text and a data text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lumapp/base/Failure.h"
#include "lumapp/contracts/Recordset.h"
#include "lumapp/routines/LumRutinas.h"

namespace lum {
namespace {

struct Column {
  std::string name;
  int type;
  int32_t size;
};

std::vector<Column> ColumnsOf(Recordset& rs) {
  std::vector<Column> out;
  for (int32_t i = 0; i < rs.Fields().Count(); ++i) {
    Field& f = rs.Fields().Item(i);
    out.push_back({f.Name(), f.Type(), f.DefinedSize()});
  }
  return out;
}

int32_t FailureOf(const std::string& definition, const std::string& data) {
  LumRutinas r;
  try {
    r.RsFree(definition, data);
  } catch (const Failure& f) {
    return f.Number();
  }
  return 0;
}

TEST(RsFree, TypeWordsGiveColumnTypes) {
  struct Case {
    std::string definition;
    std::vector<Column> columns;
  };
  const std::vector<Case> cases = {
      {"Importe NUMERO", {{"Importe", adDouble, 0}}},
      {"Activo LOGICO", {{"Activo", adBoolean, 0}}},
      {"Dia FECHA", {{"Dia", adDate, 0}}},
      {"Hora HORA", {{"Hora", adDBTime, 0}}},
      {"Momento FECHAHORA", {{"Momento", adDBTimeStamp, 0}}},
      {"Nombre TEXTO", {{"Nombre", adVarChar, 100}}},
      {"Nombre Texto", {{"Nombre", adVarChar, 100}}},
      // Only words in capitals are recognised.
      {"Importe numero", {{"Importe", adVarChar, 100}}},
      {"Importe Numero", {{"Importe", adVarChar, 100}}},
      // Two blanks: the type word is the empty second part.
      {"Importe  NUMERO", {{"Importe", adVarChar, 100}}},
      // Further words are ignored.
      {"Importe NUMERO de la factura", {{"Importe", adDouble, 0}}},
      // A name without a type word makes no column; empty pieces are skipped.
      {"Codigo NUMERO;Suelto;;  Nombre TEXTO  ;",
       {{"Codigo", adDouble, 0}, {"Nombre", adVarChar, 100}}},
  };
  LumRutinas r;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.definition);
    RecordsetPtr rs = r.RsFree(c.definition, "");
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->State(), adStateOpen);
    EXPECT_EQ(rs->RecordCount(), 0);
    std::vector<Column> got = ColumnsOf(*rs);
    ASSERT_EQ(got.size(), c.columns.size());
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].name, c.columns[i].name);
      EXPECT_EQ(got[i].type, c.columns[i].type);
      if (c.columns[i].type == adVarChar) {
        EXPECT_EQ(got[i].size, c.columns[i].size);
      }
    }
  }
}

TEST(RsFree, EmptyDefinitionTakesTheDefaultAndWritesItBack) {
  LumRutinas r;
  std::string definition;
  RecordsetPtr rs = r.RsFree(definition, "1,uno;2,dos");
  EXPECT_EQ(definition, "Campo1 TEXTO; Campo2 Texto");
  std::vector<Column> got = ColumnsOf(*rs);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].name, "Campo1");
  EXPECT_EQ(got[0].type, adVarChar);
  EXPECT_EQ(got[1].name, "Campo2");
  EXPECT_EQ(got[1].type, adVarChar);
  ASSERT_EQ(rs->RecordCount(), 2);
  // Positioned on the first row.
  EXPECT_EQ(rs->Value("Campo1"), Variant("1"));
  EXPECT_EQ(rs->Value("Campo2"), Variant("uno"));
  rs->MoveNext();
  EXPECT_EQ(rs->Value("Campo1"), Variant("2"));
  EXPECT_EQ(rs->Value("Campo2"), Variant("dos"));
}

TEST(RsFree, DataRowsAreTrimmedButValuesAreNot) {
  LumRutinas r;
  RecordsetPtr rs = r.RsFree("A TEXTO;B TEXTO;C NUMERO", "  x, y ,3  ; z  ");
  ASSERT_EQ(rs->RecordCount(), 2);
  EXPECT_EQ(rs->Value("A"), Variant("x"));
  EXPECT_EQ(rs->Value("B"), Variant(" y "));
  EXPECT_EQ(rs->Value("C").Double(), 3.0);
  rs->MoveNext();
  // A row with fewer values leaves the other columns Null.
  EXPECT_EQ(rs->Value("A"), Variant("z"));
  EXPECT_TRUE(rs->Value("B").IsNull());
  EXPECT_TRUE(rs->Value("C").IsNull());
}

TEST(RsFree, ValuesAreConvertedToTheColumnTypes) {
  LumRutinas r;
  RecordsetPtr rs = r.RsFree("N NUMERO;L LOGICO;T TEXTO", "2.5,True,hola");
  ASSERT_EQ(rs->RecordCount(), 1);
  EXPECT_EQ(rs->Value("N").Type(), VarType::Double);
  EXPECT_EQ(rs->Value("L"), Variant(true));
  EXPECT_EQ(rs->Value("T"), Variant("hola"));
}

TEST(RsFree, DataOfOnlyBlanksGivesNoRows) {
  LumRutinas r;
  for (const std::string data : {"", " ", "     "}) {
    SCOPED_TRACE("[" + data + "]");
    RecordsetPtr rs = r.RsFree("A TEXTO;B TEXTO", data);
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->State(), adStateOpen);
    EXPECT_EQ(rs->RecordCount(), 0);
    EXPECT_EQ(rs->Fields().Count(), 2);
  }
}

TEST(RsFree, MalformedTextsFailToTheCaller) {
  struct Case {
    std::string definition, data;
    int32_t number;
  };
  const std::vector<Case> cases = {
      {"A TEXTO;B TEXTO", "1,2,3", err::ItemNotFound},        // more values than columns
      {"N NUMERO", "abc", err::TypeMismatch},                 // not a number
      {"A TEXTO", "x;;y", err::SubscriptOutOfRange},          // an empty row piece
      {"A TEXTO", "x;y;", err::SubscriptOutOfRange},          // a ";" at the end
      {"A TEXTO;   ;B TEXTO", "", err::SubscriptOutOfRange},  // a piece of only blanks
      {"Suelto", "", err::NoSourceOrConnection},              // no column at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.definition + " / " + c.data);
    EXPECT_EQ(FailureOf(c.definition, c.data), c.number);
  }
}

}  // namespace
}  // namespace lum
