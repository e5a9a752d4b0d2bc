/*
 * Checks the LumRutinas helpers that turn type words, column types and dates into the program's
 * own kinds and texts, and the one that copies a recordset. The conversions run over tables of
 * inputs with their expected results, and SCOPED_TRACE names the failing entry. The recordsets are
 * built in memory, so no connection or session set-up is needed. The tests share nothing and can
 * run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lumapp/base/Date.h"
#include "lumapp/base/Failure.h"
#include "lumapp/routines/LumRutinas.h"

namespace lum {
namespace {

// Words match in any case but are not trimmed, so " TEXTOML" is unknown, while numbers may carry
// blanks or a zero fraction: " 6 " and "6.0" both count as 6. The numbers 3, 4 and 5 all give
// Fecha, just as the three date and time words do. Whatever is not recognized, such as "7", "-1"
// or "2.5", falls back to TextoSL.
TEST(LumRutinasTiposTest, MyTipoMapsTypeWordsAndNumbers) {
  struct Case {
    const char* text;
    cTipoD kind;
  };
  const std::vector<Case> cases = {
      {"TEXTO", cTipoD::TextoSL},   {"textosl", cTipoD::TextoSL},  {"textoml", cTipoD::TextoML},
      {"Numero", cTipoD::Numero},   {"FECHA", cTipoD::Fecha},      {"hora", cTipoD::Fecha},
      {"FechaHora", cTipoD::Fecha}, {"LOGICO", cTipoD::Logico},    {"", cTipoD::TextoSL},
      {"MONEDA", cTipoD::TextoSL},  {" TEXTOML", cTipoD::TextoSL}, {"0", cTipoD::TextoSL},
      {"1", cTipoD::TextoML},       {"2", cTipoD::Numero},         {"3", cTipoD::Fecha},
      {"4", cTipoD::Fecha},         {"5", cTipoD::Fecha},          {"6", cTipoD::Logico},
      {" 6 ", cTipoD::Logico},      {"6.0", cTipoD::Logico},       {"7", cTipoD::TextoSL},
      {"-1", cTipoD::TextoSL},      {"2.5", cTipoD::TextoSL},
  };
  LumRutinas r;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    EXPECT_EQ(r.MyTipo(c.text), c.kind);
  }
}

// Dates, times and the two together get different words here, although MyTipo maps all three to
// Fecha. Character and binary columns both end up as "TextoSL".
TEST(LumRutinasTiposTest, TipoAdoToLumMapsColumnTypes) {
  struct Case {
    int type;
    const char* word;
  };
  const std::vector<Case> cases = {
      {adSmallInt, "Numero"},
      {adInteger, "Numero"},
      {adSingle, "Numero"},
      {adDouble, "Numero"},
      {adCurrency, "Numero"},
      {adDecimal, "Numero"},
      {adTinyInt, "Numero"},
      {adUnsignedTinyInt, "Numero"},
      {adUnsignedSmallInt, "Numero"},
      {adUnsignedInt, "Numero"},
      {adBigInt, "Numero"},
      {adUnsignedBigInt, "Numero"},
      {adNumeric, "Numero"},
      {adDate, "Fecha"},
      {adDBDate, "Fecha"},
      {adBoolean, "Logico"},
      {adDBTime, "Hora"},
      {adDBTimeStamp, "FechaHora"},
      {adVarChar, "TextoSL"},
      {adVarWChar, "TextoSL"},
      {adChar, "TextoSL"},
      {adLongVarWChar, "TextoSL"},
      {adVarBinary, "TextoSL"},
      {adLongVarBinary, "TextoSL"},
  };
  Recordset rs;
  // One recordset holds a column for each case, in the same order, so index i means the same entry
  // in both loops. The fields are added before Open.
  for (size_t i = 0; i < cases.size(); ++i)
    rs.Fields().Append("c" + std::to_string(i), cases[i].type, 10);
  rs.Open();
  LumRutinas r;
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].type);
    EXPECT_EQ(r.TipoAdoToLum(rs.Fields().Item(static_cast<int32_t>(i))), cases[i].word);
  }
}

// Month and day are filled with zeros to two digits, but a short year is filled on the right with
// blanks to four places, so 999 becomes "999 " before the slash.
TEST(LumRutinasTiposTest, FechaAMDWritesYearMonthDay) {
  struct Case {
    int y, m, d, h;
    const char* text;
  };
  const std::vector<Case> cases = {
      {2024, 3, 5, 0, "2024/03/05"},
      {2024, 12, 31, 23, "2024/12/31"},  // the time of day is not written
      {999, 1, 2, 0, "999 /01/02"},      // short years are padded with blanks
      {100, 10, 10, 0, "100 /10/10"},
      {1899, 12, 30, 0, "1899/12/30"},
  };
  LumRutinas r;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(r.FechaAMD(Date::FromParts(c.y, c.m, c.d, c.h)), c.text);
  }
}

TEST(LumRutinasTiposTest, CloneIsAnIndependentCopy) {
  Recordset rs;
  rs.Fields().Append("Id", adInteger);
  rs.Fields().Append("Nombre", adVarChar, 20);
  rs.Open();
  LumRutinas r;

  // A source without rows still gives a copy with its fields, not a null pointer.
  RecordsetPtr empty = r.Clone(rs);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->Fields().Count(), 2);
  EXPECT_EQ(empty->Fields().Item(1).Name(), "Nombre");
  EXPECT_EQ(empty->RecordCount(), 0);

  for (int32_t i = 1; i <= 2; ++i) {
    rs.AddNew();
    rs.Value("Id", Variant(i));
    rs.Value("Nombre", Variant("n" + std::to_string(i)));
    rs.Update();
  }
  RecordsetPtr copy = r.Clone(rs, adLockOptimistic);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->LockType(), adLockOptimistic);
  ASSERT_EQ(copy->RecordCount(), 2);
  copy->MoveFirst();
  EXPECT_EQ(copy->Value("Nombre"), Variant("n1"));
  copy->Value("Nombre", Variant("cambiado"));
  copy->Update();
  // The source still stands on the last row added, so it goes back to the first, the row that was
  // changed in the copy.
  rs.MoveFirst();
  EXPECT_EQ(rs.Value("Nombre"), Variant("n1"));  // the copy has no link to the original
}

}  // namespace
}  // namespace lum
