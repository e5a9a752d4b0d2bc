/*
 * Exercises a single field object by itself, with no collection around it. A position text is
 * split and stored piece by piece, as PosCol, Ajuste, Fila, PorcentPosX and PorcentAncho, so an
 * overflow part way leaves the earlier pieces written and the later ones as they were. ID and
 * IndexCmp accept only their first write. Setting the type name also sets the delimiter but not
 * TipoEnum. Writing the current value raises FueModificado, and Inicializar lowers it while taking
 * ValorPred as the earlier value.
 */
#include "lumapp/fields/cCampo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lumapp/base/Failure.h"

namespace lum {
namespace {

TEST(cCampoTest, FreshFieldHasItsCreationValues) {
  cCampo f;
  EXPECT_EQ(f.PosCol, "");
  EXPECT_EQ(f.Fila, 0);
  // -1 means no percentage was given; 0 could not serve, as it is a real position in a text like
  // "N:2:0-50".
  EXPECT_EQ(f.PorcentPosX, -1.0f);
  EXPECT_EQ(f.PorcentAncho, -1.0f);
  EXPECT_EQ(f.TipoEnum, cTipoD::TextoSL);
  EXPECT_TRUE(f.ValorActual().IsEmpty());
  EXPECT_TRUE(f.ValorAnterior().IsEmpty());
  EXPECT_TRUE(f.ValorRecordar.IsEmpty());
  EXPECT_FALSE(f.FueModificado);
  EXPECT_EQ(f.ID(), "");
  EXPECT_EQ(f.IndexCmp(), 0);
}

// What counts is whether a write has happened, not whether the stored value is empty or zero.
TEST(cCampoTest, IdentityAndLoadPositionAreWriteOnce) {
  struct Case {
    std::vector<std::string> writes;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{"CLI-CODIGO", "OTRO"}, "CLI-CODIGO"},
      {{"", "CLI-CODIGO"}, ""},  // an empty first value wins for good
      {{"A", "", "B"}, "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    cCampo f;
    for (const std::string& w : c.writes) f.ID(w);
    EXPECT_EQ(f.ID(), c.expected);
  }
  cCampo f;
  // 0 equals the creation value, yet it uses up the single write, so the 7 that follows is
  // ignored.
  f.IndexCmp(0);
  f.IndexCmp(7);
  EXPECT_EQ(f.IndexCmp(), 0);
  // The flags belong to each object: a new field takes its first values again.
  cCampo g;
  g.ID("X");
  g.IndexCmp(3);
  EXPECT_EQ(g.ID(), "X");
  EXPECT_EQ(g.IndexCmp(), 3);
}

TEST(cCampoTest, PositionTextFillsTheLayoutMembers) {
  struct Case {
    const char* before;  // written first (nullptr: a fresh field)
    const char* text;
    const char* posCol;
    const char* ajuste;
    int fila;
    float x;
    float ancho;
  };
  // The parts are fitting, row and a position-width pair. "N:2:0-50" gives N, 2, 0 and 50. A
  // missing part leaves its members alone, while an empty one sets a value: ":3" gives the fitting
  // "N", and "N::5-6-7" gives row 0, with the third number dropped.
  const std::vector<Case> cases = {
      {nullptr, "N:2:0-50", "N:2:0-50", "N", 2, 0, 50},
      {nullptr, ":3", ":3", "N", 3, -1, -1},
      {nullptr, "A", "A", "A", 0, -1, -1},
      {"X:4:10-20", "A", "A", "A", 4, -1, -1},  // no row part: Fila unchanged
      {"X:1:10-20", "X:1", "X:1", "X", 1, -1, -1},
      {nullptr, "N:1:25", "N:1:25", "N", 1, 25, -1},
      {"N:1:10-20", "N:1:25", "N:1:25", "N", 1, 25, 20},  // one piece keeps the width
      {"N:1:10-20", "   ", "N:1:10-20", "N", 1, 10, 20},  // blanks change nothing
      {nullptr, "  B : 7 : 12.5 - 30 : zz ", "B : 7 : 12.5 - 30 : zz", "B", 7, 12.5f, 30},
      {nullptr, "N::5-6-7", "N::5-6-7", "N", 0, 5, 6},  // empty row gives 0
      {nullptr, "N:2.5", "N:2.5", "N", 2, -1, -1},      // halves to the even neighbour
      {nullptr, "N:3.5", "N:3.5", "N", 4, -1, -1},
      {nullptr, "N:1x:", "N:1x:", "N", 1, 0, -1},  // leading numbers; empty third part gives 0
      {nullptr, "N:255", "N:255", "N", 255, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    cCampo f;
    if (c.before) f.Posicion(c.before);
    f.Posicion(c.text);
    EXPECT_EQ(f.Posicion(), c.posCol);
    EXPECT_EQ(f.PosCol, c.posCol);
    EXPECT_EQ(f.Ajuste, c.ajuste);
    EXPECT_EQ(f.Fila, c.fila);
    EXPECT_FLOAT_EQ(f.PorcentPosX, c.x);
    EXPECT_FLOAT_EQ(f.PorcentAncho, c.ancho);
  }
}

TEST(cCampoTest, PercentageBeyondSingleOverflowsAfterTheEarlierPartsWereKept) {
  struct Case {
    const char* text;
    float x;  // PorcentPosX once the failure was raised
  };
  // 1E39 is beyond the single-precision limit of about 3.4E38. In "1E39" the position itself fails
  // and stays 10. In "-1E39" the dash splits the text, so the empty left piece stores 0 and the
  // width fails. "5-1E39" stores 5 first. The width stays 20 in all three.
  const std::vector<Case> cases = {{"Q:7:1E39", 10}, {"Q:7:-1E39", 0}, {"Q:7:5-1E39", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    cCampo f;
    // Distinct starting values tell a member that was left alone from one that was reset.
    f.Posicion("A:9:10-20");
    try {
      f.Posicion(c.text);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& e) {
      EXPECT_EQ(e.Number(), err::Overflow);
    }
    EXPECT_EQ(f.PosCol, c.text);
    EXPECT_EQ(f.Ajuste, "Q");
    EXPECT_EQ(f.Fila, 7);
    EXPECT_FLOAT_EQ(f.PorcentPosX, c.x);
    EXPECT_FLOAT_EQ(f.PorcentAncho, 20);
  }
}

TEST(cCampoTest, RowOutsideAByteOverflowsAfterTextAndFittingWereKept) {
  // The dash separates numbers only in the third part, so "-1" as a row is a negative number and
  // overflows the byte as 300 does.
  const std::vector<const char*> texts = {"N:300", "Q:256:1-2", "N:-1"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    cCampo f;
    f.Posicion("A:9:10-20");
    try {
      f.Posicion(text);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& e) {
      EXPECT_EQ(e.Number(), err::Overflow);
    }
    EXPECT_EQ(f.PosCol, text);
    EXPECT_EQ(f.Ajuste, std::string(1, text[0]));
    // The failing row keeps its old value and ends the work, so even "Q:256:1-2" never reaches its
    // percentages.
    EXPECT_EQ(f.Fila, 9);
    EXPECT_FLOAT_EQ(f.PorcentPosX, 10);
    EXPECT_FLOAT_EQ(f.PorcentAncho, 20);
  }
}

TEST(cCampoTest, TypeNameIsUpperCasedAndSetsTheDelimiter) {
  struct Case {
    const char* name;
    const char* stored;
    const char* sep;
  };
  // The upper-cased name must match a known word exactly. " FECHA" keeps its blank and gets no
  // delimiter, so trimming is up to the caller, and "fechá" becomes "FECHÁ", which is not FECHA.
  const std::vector<Case> cases = {
      {"texto", "TEXTO", "'"},
      {"TextoSL", "TEXTOSL", "'"},
      {"textoml", "TEXTOML", "'"},
      {"fecha", "FECHA", "'"},
      {"Hora", "HORA", "'"},
      {"FechaHora", "FECHAHORA", "'"},
      {"Numero", "NUMERO", ""},
      {"logico", "LOGICO", ""},
      {"MONEDA", "MONEDA", ""},
      {" FECHA", " FECHA", ""},
      {"", "", ""},
      {"fechá", "FECHÁ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cCampo f;
    // A marker no type uses: it shows that names without a delimiter clear SepTD instead of
    // leaving it.
    f.SepTD = "x";
    f.TipoEnum = cTipoD::Logico;
    f.Tipo(c.name);
    EXPECT_EQ(f.Tipo(), c.stored);
    EXPECT_EQ(f.vTipo, c.stored);
    EXPECT_EQ(f.SepTD, c.sep);
    EXPECT_EQ(f.TipoEnum, cTipoD::Logico);  // the loaders set the kind themselves
  }
  cCampo f;
  f.vTipo = "fecha";  // the storage written directly leaves the delimiter alone
  EXPECT_EQ(f.Tipo(), "fecha");
  EXPECT_EQ(f.SepTD, "");
}

TEST(cCampoTest, ValueTrackingFollowsWritesNotComparisons) {
  cCampo f;
  f.ValorActual(Variant(int16_t{5}));
  EXPECT_TRUE(f.FueModificado);
  // Lowered by hand, so that the next write alone must raise it again.
  f.FueModificado = false;
  f.ValorActual(Variant(int16_t{5}));  // the same value again still marks the field
  EXPECT_TRUE(f.FueModificado);
  EXPECT_EQ(f.ValorActual(), Variant(int16_t{5}));

  f.ValorAnterior(Variant("antes"));
  EXPECT_TRUE(f.FueModificado);  // writing the earlier value changes nothing else
  EXPECT_EQ(f.ValorAnterior(), Variant("antes"));

  f.ValorPred = "0";
  // Inicializar makes the default the earlier value and lowers the flag. The current value stays
  // 5, so after this call the two may differ while the field counts as unmodified.
  f.Inicializar();
  EXPECT_FALSE(f.FueModificado);
  EXPECT_TRUE(f.ValorAnterior().IsText());
  EXPECT_EQ(f.ValorAnterior().Text(), "0");
  EXPECT_EQ(f.ValorActual(), Variant(int16_t{5}));  // untouched

  cCampo g;
  g.Inicializar();  // an empty default gives an empty text, not the empty value
  EXPECT_TRUE(g.ValorAnterior().IsText());
  EXPECT_EQ(g.ValorAnterior().Text(), "");
}

}  // namespace
}  // namespace lum
