// cSeccionesTexto: cutting one named section out of a whole configuration text.
#include <gtest/gtest.h>

#include <string>

#include "lumapp/contracts/companions/cSeccionesTexto.h"

namespace lum {
namespace {

const char* const kTexto =
    "; form FACTURA\n"       // 1
    "suelto=antes\n"         // 2: before any header, in no section
    "[GENERAL]\n"            // 3
    "FormPrg=FACT\n"         // 4
    "Filtro=FECHA|MESACT\n"  // 5
    "  [ Seccion1 ]  \n"     // 6
    "Titulo=Cabecera\n"      // 7
    "\n"                     // 8
    "[SECCION2]\n"           // 9
    "[ITEMS]\n"              // 10
    "VistaLst=v_items\n"     // 11
    "[general]\n"            // 12: repeated
    "FormPrg=OTRO\n"         // 13
    "[SQLDEF]\n"             // 14
    "Lista=SELECT 1";        // 15

TEST(SeccionesTexto, CutsEachSectionByName) {
  cSeccionesTexto st;
  struct Case {
    const char* name;
    const char* text;
    int32_t first;
  } cases[] = {
      {"GENERAL", "FormPrg=FACT\nFiltro=FECHA|MESACT", 4},
      {"SECCION1", "Titulo=Cabecera\n", 7},  // the blank line stays part of the section
      {"seccion1", "Titulo=Cabecera\n", 7},
      {"SECCION2", "", 10},
      {"ITEMS", "VistaLst=v_items", 11},
      {"SQLDEF", "Lista=SELECT 1", 15},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(st.Seccion(kTexto, k.name, "<none>"), k.text);
    EXPECT_EQ(st.PrimeraLinea(), k.first);
  }
}

TEST(SeccionesTexto, MissingSectionGivesTheDefault) {
  cSeccionesTexto st;
  EXPECT_EQ(st.Seccion(kTexto, "SUBTOTALES", ""), "");
  EXPECT_EQ(st.PrimeraLinea(), 0);
  EXPECT_EQ(st.Seccion(kTexto, "SUBTOTALES", "x"), "x");
  EXPECT_EQ(st.Seccion("", "GENERAL"), "");
  // Text before the first header belongs to no section, whatever it looks like.
  EXPECT_EQ(st.Seccion("suelto=1\n", "", "<none>"), "<none>");
}

TEST(SeccionesTexto, RepeatedSectionUsesTheFirstAndSaysSo) {
  cSeccionesTexto st;
  EXPECT_EQ(st.Seccion(kTexto, "GENERAL"), "FormPrg=FACT\nFiltro=FECHA|MESACT");
  ASSERT_EQ(st.Omitidas().size(), 1u);
  EXPECT_EQ(st.Omitidas()[0].Linea, 12);
  EXPECT_EQ(st.Omitidas()[0].Motivo, "section [general] repeated; the first one is used");
  // The next call starts a new list.
  st.Seccion(kTexto, "ITEMS");
  EXPECT_TRUE(st.Omitidas().empty());
}

TEST(SeccionesTexto, BrokenHeadersDoNotStartSections) {
  cSeccionesTexto st;
  const char* text =
      "[A]\n"
      "[]\n"  // no name: listed, and it ends section A
      "x=1\n"
      "[B\n"  // not a header: an ordinary line of the section before
      "[C]\n"
      "y=2\n";
  EXPECT_EQ(st.Seccion(text, "A"), "");
  ASSERT_EQ(st.Omitidas().size(), 1u);
  EXPECT_EQ(st.Omitidas()[0].Linea, 2);
  EXPECT_EQ(st.Omitidas()[0].Motivo, "section header without a name");
  EXPECT_EQ(st.Seccion(text, "B", "<none>"), "<none>");
  EXPECT_EQ(st.Seccion(text, "C"), "y=2");
}

TEST(SeccionesTexto, ValuesMayHoldBracketsAndTheSeparator) {
  cSeccionesTexto st;
  const char* text = "[SECCION1]\nCmp0=[X]¬a=b; 'c'\n[SECCION2]\n";
  EXPECT_EQ(st.Seccion(text, "SECCION1"), "Cmp0=[X]¬a=b; 'c'");
}

TEST(SeccionesTexto, CrLfLineEndsAreRemoved) {
  cSeccionesTexto st;
  EXPECT_EQ(st.Seccion("[A]\r\nk=1\r\nj=2\r\n[B]\r\n", "A"), "k=1\nj=2");
}

}  // namespace
}  // namespace lum
