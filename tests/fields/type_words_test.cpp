// Each type word means one thing to every part of the library that reads it: the field's kind
// and quoting, the routines' type number, the free recordset's column type.
#include <gtest/gtest.h>

#include <string>

#include "lumapp/base/Text.h"
#include "lumapp/base/TypeWords.h"
#include "lumapp/contracts/Recordset.h"
#include "lumapp/fields/cCampo.h"
#include "lumapp/routines/LumRutinas.h"

namespace lum {
namespace {

struct Meaning {
  const char* word;
  TextKind kind;
  cTipoD tipo;     // LumRutinas::MyTipo: the time words are dates
  bool quoted;     // written into SQL between quotes
  int columnType;  // a free recordset's column of this word
};

constexpr Meaning kMeanings[] = {
    {"TEXTO", TextKind::Text, cTipoD::TextoSL, true, adVarChar},
    {"TEXTOSL", TextKind::Text, cTipoD::TextoSL, true, adVarChar},
    {"TEXTOML", TextKind::Text, cTipoD::TextoML, true, adVarChar},
    {"NUMERO", TextKind::Number, cTipoD::Numero, false, adDouble},
    {"FECHA", TextKind::Date, cTipoD::Fecha, true, adDate},
    {"HORA", TextKind::Time, cTipoD::Fecha, true, adDBTime},
    {"FECHAHORA", TextKind::DateTime, cTipoD::Fecha, true, adDBTimeStamp},
    {"LOGICO", TextKind::Boolean, cTipoD::Logico, false, adBoolean},
    {"MONEDA", TextKind::Text, cTipoD::TextoSL, false, adVarChar},  // no type word
};

TEST(TypeWords, TheTableHoldsEachWordOnce) {
  ASSERT_EQ(std::size(kTypeWords), std::size(kMeanings) - 1);
  for (size_t i = 0; i < std::size(kTypeWords); ++i) {
    SCOPED_TRACE(kMeanings[i].word);
    EXPECT_EQ(kTypeWords[i].word, kMeanings[i].word);
    EXPECT_EQ(FindTypeWord(kMeanings[i].word), &kTypeWords[i]);
    EXPECT_EQ(kTypeWords[i].multiline, kMeanings[i].tipo == cTipoD::TextoML);
  }
  EXPECT_EQ(FindTypeWord("MONEDA"), nullptr);
  EXPECT_EQ(FindTypeWord("fecha"), nullptr);  // exact: the words are capitals
  EXPECT_EQ(FindTypeWord("FECHAS"), nullptr);
  EXPECT_EQ(FindTypeWord(""), nullptr);
}

TEST(TypeWords, EveryReaderGivesAWordTheSameMeaning) {
  LumRutinas r;
  for (const Meaning& m : kMeanings) {
    for (const std::string& word : {std::string(m.word), Lower(m.word)}) {
      SCOPED_TRACE(word);
      const bool capitals = word == m.word;
      if (capitals) {
        EXPECT_EQ(TypeWordKind(word), m.kind);
      }
      EXPECT_EQ(r.MyTipo(word), m.tipo);
      cCampo f;
      f.Tipo(word);  // upper-cases the word
      EXPECT_EQ(f.Clase(), m.kind);
      EXPECT_EQ(f.SepTD, m.quoted ? "'" : "");
      // The free recordset's definitions know the words in capitals only.
      RecordsetPtr rs = r.RsFree("Columna " + word, "");
      ASSERT_EQ(rs->Fields().Count(), 1);
      EXPECT_EQ(rs->Fields().Item(0).Type(), capitals ? m.columnType : adVarChar);
    }
  }
}

}  // namespace
}  // namespace lum
