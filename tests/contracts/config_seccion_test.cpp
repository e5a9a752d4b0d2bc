// cConfigSeccion: key lines, comments, look-up with a default, and what a malformed text skips.
#include <gtest/gtest.h>

#include <string>

#include "lumapp/base/Variant.h"
#include "lumapp/contracts/companions/cConfigSeccion.h"

namespace lum {
namespace {

std::string Text(const cConfigSeccion& c, const char* key) {
  return c.Valor(key, Variant("<default>")).ToText();
}

TEST(ConfigSeccion, ValuesKeepEverythingAfterTheFirstEquals) {
  cConfigSeccion c;
  c.Cargar(
      "Filtro=ESCOGERCOMPROBANTE|FECHA\n"
      "  Cmp0 = CODIGO¬Código¬800¬TEXTO\n"
      "SQL=SELECT a, b FROM t WHERE x = 'a;b' AND y <> \"q\"\r\n"
      "Parametros=Tipo=fac, Mes\n"
      "Trailing=ends with blanks   \n");
  struct Case {
    const char* key;
    const char* value;
  } cases[] = {
      {"Filtro", "ESCOGERCOMPROBANTE|FECHA"},
      {"Cmp0", " CODIGO¬Código¬800¬TEXTO"},
      {"SQL", "SELECT a, b FROM t WHERE x = 'a;b' AND y <> \"q\""},
      {"Parametros", "Tipo=fac, Mes"},
      {"Trailing", "ends with blanks   "},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.key);
    EXPECT_EQ(Text(c, k.key), k.value);
  }
  EXPECT_EQ(c.Count(), 5);
  EXPECT_TRUE(c.Omitidas().empty());
}

TEST(ConfigSeccion, KeysIgnoreLetterCaseAndSurroundingBlanks) {
  cConfigSeccion c;
  c.Cargar("TieneDetalles=True\nAñoFiscal=2024\n");
  for (const char* key : {"TieneDetalles", "tienedetalles", "TIENEDETALLES", " TieneDetalles "}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(Text(c, key), "True");
  }
  EXPECT_EQ(Text(c, "AÑOFISCAL"), "2024");  // case folding beyond ASCII
}

TEST(ConfigSeccion, DefaultForMissingEmptyOrBlankValues) {
  cConfigSeccion c;
  c.Cargar("Vacio=\nBlancos=   \nCero=0\n");
  for (const char* key : {"NoExiste", "Vacio", "Blancos"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(Text(c, key), "<default>");
  }
  EXPECT_EQ(Text(c, "Cero"), "0");
  // The default is returned as given, with its own type.
  Variant v = c.Valor("NoExiste", Variant(int32_t{255}));
  EXPECT_EQ(v.Type(), VarType::Int32);
  EXPECT_EQ(v.Int32(), 255);
  // Without a default, a missing key gives Empty; a present key always gives text.
  EXPECT_TRUE(c.Valor("NoExiste").IsEmpty());
  EXPECT_TRUE(c.Valor("Cero").IsText());
  // Keys with empty values still count as entries.
  EXPECT_EQ(c.Count(), 3);
  EXPECT_TRUE(c.Existe("vacio"));
}

TEST(ConfigSeccion, CommentsAndBlankLinesAreNotEntries) {
  cConfigSeccion c;
  c.Cargar("; a comment = with equals\n   # another\n\n   \nClave=1\n");
  EXPECT_EQ(c.Count(), 1);
  EXPECT_TRUE(c.Omitidas().empty());
}

TEST(ConfigSeccion, LoadingAgainReplacesEverything) {
  cConfigSeccion c;
  c.Cargar("A=1\nB=2\nbroken line\n");
  c.Cargar("C=3\n");
  EXPECT_EQ(c.Count(), 1);
  EXPECT_EQ(Text(c, "A"), "<default>");
  EXPECT_EQ(Text(c, "C"), "3");
  EXPECT_TRUE(c.Omitidas().empty());
  c.Cargar("");
  EXPECT_EQ(c.Count(), 0);
}

TEST(ConfigSeccion, MalformedLinesAreSkippedAndListed) {
  cConfigSeccion c;
  c.Cargar(
      "Bien=1\n"            // 1
      "sin igual\n"         // 2
      "=valor sin clave\n"  // 3
      "Bien=otra vez\n"     // 4
      "[SECCION2]\n"        // 5
      "Roto=\xC3\x28\n"     // 6: invalid UTF-8
      "   =   \n"           // 7
      "Ultima=ok");         // 8, no final line break
  struct Case {
    int32_t line;
    const char* reason;
  } expected[] = {
      {2, "no '=' in a key line"},
      {3, "empty key before '='"},
      {4, "key Bien repeated; the first value is kept"},
      {5, "section header inside a section"},
      {6, "not valid UTF-8"},
      {7, "empty key before '='"},
  };
  ASSERT_EQ(c.Omitidas().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(c.Omitidas()[i].Linea, expected[i].line);
    EXPECT_EQ(c.Omitidas()[i].Motivo, expected[i].reason);
  }
  EXPECT_EQ(c.Count(), 2);
  EXPECT_EQ(Text(c, "Bien"), "1");
  EXPECT_EQ(Text(c, "Ultima"), "ok");
}

TEST(ConfigSeccion, ByteOrderMarkAndWindowsLineEnds) {
  cConfigSeccion c;
  c.Cargar("\xEF\xBB\xBFPrimera=1\r\nSegunda=2\r\n");
  EXPECT_EQ(Text(c, "Primera"), "1");
  EXPECT_EQ(Text(c, "Segunda"), "2");
  EXPECT_EQ(c.Claves(), (std::vector<std::string>{"Primera", "Segunda"}));
}

}  // namespace
}  // namespace lum
