// Building fields from a names line and a values line of configuration text.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fields/fields_fixture.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/fields/cCampos.h"

namespace lum::test {
namespace {

// UTF-8 form of kNot, the two bytes C2 AC, ready to be joined into lines. Split() further down
// takes kNot itself, so the two are not interchangeable.
const std::string kSep = Utf8(kNot);

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Brings byte, integer and bool members to one text form, so a single table can compare them all;
// true reads "1" and false "0".
std::string Num(long long v) { return std::to_string(v); }

// Fixture for the tests that build fields through AddCampoRes. It works on the shared collection
// campos, whose IDs start with "CLI-".
class AddCampoResTest : public FieldsTest {
 protected:
  void SetUp() override {
    // The base set-up must come first, because the next line already uses campos.
    FieldsTest::SetUp();
    campos->IdForm("CLI");
  }
  // Builds from name/value pairs joined with "¬".
  cCampoPtr Res(const Pairs& pairs) {
    std::string names, values;
    // The separator goes before each piece but the first, so {"A","1"}, {"B","2"} gives the lines
    // "A¬B" and "1¬2". An empty value keeps its place between separators, which holds the later
    // values against their own names.
    for (size_t i = 0; i < pairs.size(); ++i) {
      names += (i ? kSep : "") + pairs[i].first;
      values += (i ? kSep : "") + pairs[i].second;
    }
    // The values line goes first and the names line second. Both are strings, so swapping them
    // would compile and quietly read names as values.
    return campos->AddCampoRes(values, names);
  }
};

// Follows one full line through everything a build touches: the field, its lookup by ID, the
// record in rsg and the table entry in Tbls. Keys not given here show their defaults, such as
// AccionENTER "TABSIG".
TEST_F(AddCampoResTest, BuildsTheFieldOfTheExampleLine) {
  cCampoPtr f = Res({{"NOMCAMPO", "CODIGO"},
                     {"TITULO", "Codigo del cliente"},
                     {"TIPO", "texto"},
                     {"TABLA", "clientes"},
                     {"CAMPO", "codigo"},
                     {"ORIGEN", "LLAVE"}});
  ASSERT_TRUE(f);
  EXPECT_EQ(f->ID(), "CLI-CODIGO");
  EXPECT_EQ(f->Nombre, "CODIGO");
  EXPECT_EQ(f->Titulo, "Codigo del cliente");
  EXPECT_EQ(f->Tipo(), "TEXTO");
  EXPECT_EQ(f->SepTD, "'");
  EXPECT_EQ(f->TipoEnum, cTipoD::TextoSL);
  EXPECT_EQ(f->TablaAct, "clientes");
  EXPECT_EQ(f->CampoAct, "codigo");
  EXPECT_EQ(f->Origen, "LLAVE");
  // Without INDEXC, Index is one less than the load position: position 0 gives -1, position 1
  // gives 0.
  EXPECT_EQ(f->Index, -1);
  EXPECT_EQ(f->IndexCmp(), 0);
  EXPECT_EQ(f->ValorPred, "");
  EXPECT_EQ(f->VariableVP, "");
  EXPECT_EQ(f->AlineacionGrid, 1);
  EXPECT_EQ(f->Alineacion, 0);
  EXPECT_EQ(f->AccionENTER, "TABSIG");
  EXPECT_EQ(f->AnchoCols, "0");
  // Members this builder never sets keep their creation values.
  EXPECT_EQ(f->SqlGL, "");
  EXPECT_EQ(f->Estilo, "");
  EXPECT_EQ(f->TipoOri, "");
  EXPECT_EQ(f->PosCol, "");
  EXPECT_EQ(f->PorcentPosX, -1.0f);
  EXPECT_TRUE(f->ValorRecordar.IsEmpty());
  // The lookup ignores letter case and returns the same shared object that the builder returned,
  // not a copy.
  EXPECT_EQ(campos->Item("cli-codigo"), f);

  // The build also writes one record to rsg. Its columns mirror the field's members, with Tipo
  // already in upper case.
  Recordset& rs = *campos->rsg;
  ASSERT_EQ(rs.RecordCount(), 1);
  rs.MoveFirst();
  EXPECT_EQ(rs.Value("IndexC"), Variant(int32_t{-1}));
  EXPECT_EQ(rs.Value("Tabla"), Variant("clientes"));
  EXPECT_EQ(rs.Value("NomCampo"), Variant("CODIGO"));
  EXPECT_EQ(rs.Value("Campo"), Variant("codigo"));
  EXPECT_EQ(rs.Value("Tipo"), Variant("TEXTO"));
  EXPECT_EQ(rs.Value("Origen"), Variant("LLAVE"));

  // ORIGEN "LLAVE" makes the field the key of its table, so Tbls gains an entry under the TABLA
  // name. CampoLlave takes the field's Nombre, "CODIGO", and not the CAMPO text "codigo"; SepLlave
  // matches the field's SepTD.
  TablaPrmtPtr t = campos->Tbls->Item(Variant("clientes"));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->CampoLlave, "CODIGO");
  EXPECT_EQ(t->SepLlave, "'");
  EXPECT_TRUE(dialogs->messageBoxes.empty());
}

// An empty values line returns null before a load position is used up, so the next field still
// gets position 0 and Index -1.
TEST_F(AddCampoResTest, EmptyValuesLineBuildsNothingAndLeavesTheCounter) {
  EXPECT_EQ(campos->AddCampoRes("", "NOMCAMPO"), nullptr);
  EXPECT_EQ(campos->Count(), 0);
  cCampoPtr a = Res({{"NOMCAMPO", "A"}});
  cCampoPtr b = Res({{"NOMCAMPO", "B"}});
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->Index, -1);
  EXPECT_EQ(a->IndexCmp(), 0);
  EXPECT_EQ(b->Index, 0);
  EXPECT_EQ(b->IndexCmp(), 1);
}

// One row per key and value. Each row builds a field from NOMCAMPO plus that single key, then
// reads back the one member the key feeds, so a wrong mapping shows up in its own row.
TEST_F(AddCampoResTest, EachKeyFillsItsMemberWithItsConversionOrDefault) {
  using Get = std::function<std::string(const cCampo&)>;
  struct Case {
    const char* key;
    const char* value;  // "" = absent (an empty value counts the same)
    Get get;
    std::string expected;
  };
  // Rows worth knowing before a conversion is changed: numeric members round halves to the even
  // neighbour (12.5 gives 12, 13.5 gives 14), B_CANTCAMPOS reads only leading digits ("3 columnas"
  // gives 3, "dos" gives 0), and B_FORZARLISTA takes true/false words or a number, where nonzero
  // means true. An empty value must act like a missing key: TITULO falls back to the name and
  // ACCIONENTER to "TABSIG".
  const std::vector<Case> cases = {
      {"INDEXC", "5", [](const cCampo& f) { return Num(f.Index); }, "5"},
      {"INDEXC", "", [](const cCampo& f) { return Num(f.Index); }, "-1"},
      {"TITULO", "", [](const cCampo& f) { return f.Titulo; }, "CODIGO"},
      {"TITULO", "  Código  ", [](const cCampo& f) { return f.Titulo; }, "Código"},
      {"MENSAJEBE", "Ayuda", [](const cCampo& f) { return f.MensajeBE; }, "Ayuda"},
      {"POSICION", "N:2:0-50", [](const cCampo& f) { return f.Ajuste + Num(f.Fila); }, "N2"},
      {"POSICION", "", [](const cCampo& f) { return f.Ajuste + Num(f.Fila); }, "0"},
      {"ANCHOTIT", "12", [](const cCampo& f) { return Num(f.AnchoTitulo); }, "12"},
      {"ANCHOCMP", "12.5", [](const cCampo& f) { return Num(f.AnchoCampo); }, "12"},
      {"ANCHOCMP", "13.5", [](const cCampo& f) { return Num(f.AnchoCampo); }, "14"},
      {"ANCHODES", "7", [](const cCampo& f) { return Num(f.AnchoDesc); }, "7"},
      {"ALTO", "100000", [](const cCampo& f) { return Num(f.Alto); }, "100000"},
      {"ALTO", "2147483647", [](const cCampo& f) { return Num(f.Alto); }, "2147483647"},
      {"ANCHOCMP", "32767", [](const cCampo& f) { return Num(f.AnchoCampo); }, "32767"},
      {"ANCHOCMP", "0012", [](const cCampo& f) { return Num(f.AnchoCampo); }, "12"},
      {"ANCHOCMP", "-12", [](const cCampo& f) { return Num(f.AnchoCampo); }, "-12"},
      {"ANCHOCMP", "1e3", [](const cCampo& f) { return Num(f.AnchoCampo); }, "1000"},
      {"ESTILO", "NEGRITA", [](const cCampo& f) { return f.Estilo; }, "NEGRITA"},
      {"TIPO", "", [](const cCampo& f) { return f.Tipo() + f.SepTD; }, "TEXTO'"},
      {"TIPO", "Numero", [](const cCampo& f) { return f.Tipo() + f.SepTD; }, "NUMERO"},
      {"FORMATO", "#,##0.00", [](const cCampo& f) { return f.Formato; }, "#,##0.00"},
      {"LARGOMIN", "3", [](const cCampo& f) { return Num(f.LargoMin); }, "3"},
      {"FORMULA", "{A}+{B}", [](const cCampo& f) { return f.Formula; }, "{A}+{B}"},
      {"TABLA", "clientes", [](const cCampo& f) { return f.TablaAct; }, "clientes"},
      {"CAMPO", "codigo", [](const cCampo& f) { return f.CampoAct; }, "codigo"},
      {"ORIGEN", "", [](const cCampo& f) { return f.Origen; }, ""},
      {"FORMORIGEN", "PRV", [](const cCampo& f) { return f.FormOrigen; }, "PRV"},
      {"FORMAGENERAR", "RECORDAR", [](const cCampo& f) { return f.FormaGenerar; }, "RECORDAR"},
      {"B_TIPOORIGEN", "", [](const cCampo& f) { return f.TipoOri; }, ""},
      {"B_SQL", "SELECT 1", [](const cCampo& f) { return f.SqlEL + "|" + f.SqlGL; }, "SELECT 1|"},
      {"B_IDCAMPODEP", "255", [](const cCampo& f) { return Num(f.SqlColDep); }, "255"},
      {"B_IDCAMPODEV", "2", [](const cCampo& f) { return Num(f.SqlColRet); }, "2"},
      {"B_ANCHOCOLUMNAS", "", [](const cCampo& f) { return f.AnchoCols; }, "0"},
      {"B_ANCHOCOLUMNAS", "10;20", [](const cCampo& f) { return f.AnchoCols; }, "10;20"},
      {"B_CANTCAMPOS", "3 columnas", [](const cCampo& f) { return Num(f.CantCampos); }, "3"},
      {"B_CANTCAMPOS", "dos", [](const cCampo& f) { return Num(f.CantCampos); }, "0"},
      {"B_CANTCAMPOS", "2.5", [](const cCampo& f) { return Num(f.CantCampos); }, "2"},
      {"B_FORZARLISTA", "true", [](const cCampo& f) { return Num(f.Forzarlista); }, "1"},
      {"B_FORZARLISTA", "FALSE", [](const cCampo& f) { return Num(f.Forzarlista); }, "0"},
      {"B_FORZARLISTA", "-1", [](const cCampo& f) { return Num(f.Forzarlista); }, "1"},
      {"B_FORZARLISTA", "0", [](const cCampo& f) { return Num(f.Forzarlista); }, "0"},
      {"B_FORZARLISTA", "000", [](const cCampo& f) { return Num(f.Forzarlista); }, "0"},
      {"B_FORZARLISTA", "10", [](const cCampo& f) { return Num(f.Forzarlista); }, "1"},
      {"ACCIONENTER", "", [](const cCampo& f) { return f.AccionENTER; }, "TABSIG"},
      {"ACCIONENTER", "GRABAR", [](const cCampo& f) { return f.AccionENTER; }, "GRABAR"},
      {"desconocida", "x", [](const cCampo& f) { return f.Nombre; }, "CODIGO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    // A new collection per row, since all rows reuse the name CODIGO and a repeated ID is refused.
    // It also puts the load position back to 0, on which the expected Index of -1 depends.
    campos = std::make_shared<cCampos>();
    campos->IdForm("CLI");
    // For a row with an empty value the values line is "CODIGO¬", so the key is present with
    // nothing behind it.
    cCampoPtr f = Res({{"NOMCAMPO", "CODIGO"}, {c.key, c.value}});
    ASSERT_TRUE(f);
    EXPECT_EQ(c.get(*f), c.expected);
    EXPECT_TRUE(dialogs->messageBoxes.empty());
  }
}

// One collection meets the same type words again, in other letter cases, between others.
TEST_F(AddCampoResTest, EachFieldGetsTheTypeOfItsOwnLine) {
  struct Case {
    const char* tipo;
    const char* stored;
    const char* sep;
    cTipoD kind;
    AlinType alin;  // by the kind, as ALIN 9 asks
  };
  // The order is deliberate: words come back after other types and in another letter case, so a
  // type carried over from an earlier field would fail. HORA and FECHAHORA share the kind Fecha,
  // "6" is taken as the number of a kind, and the unknown word "moneda" falls back to TextoSL with
  // no delimiter.
  const std::vector<Case> cases = {
      {"fecha", "FECHA", "'", cTipoD::Fecha, AlinType::Cen},
      {"Numero", "NUMERO", "", cTipoD::Numero, AlinType::Der},
      {"FECHA", "FECHA", "'", cTipoD::Fecha, AlinType::Cen},
      {"fecha", "FECHA", "'", cTipoD::Fecha, AlinType::Cen},
      {"6", "6", "", cTipoD::Logico, AlinType::Izq},
      {"hora", "HORA", "'", cTipoD::Fecha, AlinType::Cen},
      {"Numero", "NUMERO", "", cTipoD::Numero, AlinType::Der},
      {"6", "6", "", cTipoD::Logico, AlinType::Izq},
      {"Texto", "TEXTO", "'", cTipoD::TextoSL, AlinType::Izq},
      {"moneda", "MONEDA", "", cTipoD::TextoSL, AlinType::Izq},
      {"logico", "LOGICO", "", cTipoD::Logico, AlinType::Izq},
      {"FechaHora", "FECHAHORA", "'", cTipoD::Fecha, AlinType::Cen},
      {"numero", "NUMERO", "", cTipoD::Numero, AlinType::Der},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(n) + ": " + c.tipo);
    // n++ gives each field its own name, as all of them go into one collection. The trace above
    // reads n before the increment, so both show the same number.
    cCampoPtr f = Res({{"NOMCAMPO", "C" + std::to_string(n++)}, {"TIPO", c.tipo}, {"ALIN", "9"}});
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Tipo(), c.stored);
    EXPECT_EQ(f->SepTD, c.sep);
    EXPECT_EQ(f->TipoEnum, c.kind);
    // Alineacion stores the number of the AlinType: Izq 0, Der 1, Cen 2, in step with the
    // alignment table further down.
    EXPECT_EQ(f->Alineacion, static_cast<int16_t>(c.alin));
  }
  EXPECT_TRUE(dialogs->messageBoxes.empty());
}

// Names and values are trimmed separately: " nomcampo " still finds its key, and " numero " must
// lose its blanks before the type is matched, or the kind and the numeric default "0" would not
// follow.
TEST_F(AddCampoResTest, NamesAreFoundInAnyCaseAndValuesAreTrimmed) {
  cCampoPtr f = Res(
      {{" nomcampo ", "  CODIGO  "}, {"tipo", " numero "}, {"Titulo", "   "}, {"indexc", " 4 "}});
  ASSERT_TRUE(f);
  EXPECT_EQ(f->ID(), "CLI-CODIGO");
  EXPECT_EQ(f->Nombre, "CODIGO");
  EXPECT_EQ(f->Tipo(), "NUMERO");
  EXPECT_EQ(f->TipoEnum, cTipoD::Numero);
  EXPECT_EQ(f->Titulo, "CODIGO");  // blanks only count as absent
  EXPECT_EQ(f->Index, 4);
  EXPECT_EQ(f->ValorPred, "0");
}

TEST_F(AddCampoResTest, ValuesAreCutAtEveryNotSignWhereverItFallsInTheLine) {
  // Each shift moves every "¬" (C2 AC) one byte on, so that the cuts fall on every place of the
  // line; "£" (C2 A3) and "ì" (C3 AC) share a byte with it and are never cut.
  for (size_t shift = 0; shift < 20; ++shift) {
    SCOPED_TRACE(shift);
    const std::string nombre = "C" + Num(static_cast<long long>(shift));
    const std::string titulo = std::string(shift, 'x') + "£";
    // Ending in "ì" puts its AC byte right before the C2 of the next separator. A cut made on AC
    // alone, or on a wrongly aligned pair, would split this text.
    const std::string mensaje = "ì" + std::string(shift % 7, 'y') + "ì";
    const std::string formato = std::string(shift % 3, 'z') + "£ì£";
    // The empty ESTILO leaves two separators side by side, C2 AC C2 AC. It must yield one empty
    // value and not shift FORMATO by a place.
    cCampoPtr f = Res({{"NOMCAMPO", nombre},
                       {"TITULO", titulo},
                       {"MENSAJEBE", mensaje},
                       {"ESTILO", ""},
                       {"FORMATO", formato},
                       {"ACCIONENTER", "£"}});
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Nombre, nombre);
    EXPECT_EQ(f->Titulo, titulo);
    EXPECT_EQ(f->MensajeBE, mensaje);
    EXPECT_EQ(f->Estilo, "");
    EXPECT_EQ(f->Formato, formato);
    EXPECT_EQ(f->AccionENTER, "£");
  }
}

// ALIN sets two members at once: the grid code and the plain alignment. All the fields share one
// collection, so each name is made from its row's texts.
TEST_F(AddCampoResTest, AlignmentRuleForEveryCode) {
  struct Case {
    const char* alin;
    const char* tipo;  // "" = no TIPO key
    int grid;
    int alineacion;
  };
  // Codes 3 to 8 are kept as the grid code, while 1 becomes 7 and 2 becomes 4. Grid codes 3 to 5
  // go with alignment 2, and 6 to 8 with alignment 1. Code 9 asks the type: numbers get 7/1, dates
  // and times 4/2, the rest 1/0. Anything else gives 1/0, including 0, 10, -1 and "1.5", which is
  // not rounded to a code. Leading digits are enough, so "7 der" counts as 7, and "9.0" counts as
  // 9.
  const std::vector<Case> cases = {
      {"", "NUMERO", 1, 0},     {"0", "NUMERO", 1, 0}, {"1", "", 7, 1},
      {"2", "", 4, 2},          {"3", "", 3, 2},       {"4", "", 4, 2},
      {"5", "", 5, 2},          {"6", "", 6, 1},       {"7", "", 7, 1},
      {"8", "", 8, 1},          {"10", "", 1, 0},      {"-1", "", 1, 0},
      {"1.5", "", 1, 0},        {"7 der", "", 7, 1},   {"der", "NUMERO", 1, 0},
      {"9", "NUMERO", 7, 1},    {"9", "FECHA", 4, 2},  {"9", "HORA", 4, 2},
      {"9", "FECHAHORA", 4, 2}, {"9", "LOGICO", 1, 0}, {"9", "TEXTOML", 1, 0},
      {"9", "", 1, 0},          {"9", "3", 4, 2},      {"9", "moneda", 1, 0},
      {"9.0", "NUMERO", 7, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("ALIN=") + c.alin + " TIPO=" + c.tipo);
    cCampoPtr f =
        Res({{"NOMCAMPO", std::string("C") + c.alin + c.tipo}, {"ALIN", c.alin}, {"TIPO", c.tipo}});
    ASSERT_TRUE(f);
    EXPECT_EQ(f->AlineacionGrid, c.grid);
    EXPECT_EQ(f->Alineacion, c.alineacion);
  }
}

// ValorPred holds the text worked out at build time, and VariableVP the token it came from.
// VariableVP stays empty when the text was taken literally or the type has a fixed default.
TEST_F(AddCampoResTest, DefaultValueByTypeAndToken) {
  struct Case {
    const char* tipo;
    const char* valor;
    std::string pred;
    const char* variable;
  };
  // An empty VALORPRED still sets a token for dates and times: FECHA gives "@FECHASESION".
  // "@FechaProg" is accepted as another spelling and stored under that same token. "@MES" yields
  // 2024-02, the month of the session date, although the clock stands in March. A token must be
  // known and start the trimmed text, so "@OTRO", "@" and "x@MES" are kept as they are.
  const std::vector<Case> cases = {
      {"NUMERO", "", "0", ""},
      {"FECHA", "", kFechaProg, "@FECHASESION"},
      {"HORA", "", kHora, "@HORA"},
      {"FECHAHORA", "", "2024-03-05 14:07:09", "@FECHAHORA"},
      {"LOGICO", "", "False", ""},
      {"TEXTO", "", "", ""},
      {"TEXTOML", "", "", ""},
      {"", "", "", ""},
      {"NUMERO", "5", "5", ""},
      {"TEXTO", "@mes", "2024-02", "@MES"},
      {"NUMERO", "@puesto", "3", "@PUESTO"},
      {"FECHA", "@FechaProg", kFechaProg, "@FECHASESION"},
      {"FECHA", "@FECHASESION", kFechaProg, "@FECHASESION"},
      {"HORA", "@hora", kHora, "@HORA"},
      {"FECHAHORA", "@FECHAHORA", std::string(kHoy) + " " + kHora, "@FECHAHORA"},
      {"FECHAHORA", "@DATETIME", "@DATETIME", ""},
      {"TEXTO", "@OTRO", "@OTRO", ""},
      {"TEXTO", "@", "@", ""},
      {"TEXTO", "x@MES", "x@MES", ""},
      {"TEXTO", " @MES ", "2024-02", "@MES"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tipo) + "/" + c.valor);
    cCampoPtr f = Res({{"NOMCAMPO", std::string("C") + c.tipo + c.valor},
                       {"TIPO", c.tipo},
                       {"VALORPRED", c.valor}});
    ASSERT_TRUE(f);
    EXPECT_EQ(f->ValorPred, c.pred);
    EXPECT_EQ(f->VariableVP, c.variable);
  }
}

// The patterns are changed before the fields are built, because the default text is written during
// the build. Only FECHAHORA ignores them and keeps its year-first form.
TEST_F(AddCampoResTest, DatesAndTimesFollowTheRegionalFormatsExceptTheIsoDateTime) {
  Regional::Current().ShortDate = "yyyy/MM/dd";
  Regional::Current().TimeFormat = "hh:mm tt";
  cCampoPtr fecha = Res({{"NOMCAMPO", "F"}, {"TIPO", "FECHA"}});
  cCampoPtr hora = Res({{"NOMCAMPO", "H"}, {"TIPO", "HORA"}});
  cCampoPtr fh = Res({{"NOMCAMPO", "FH"}, {"TIPO", "FECHAHORA"}});
  ASSERT_TRUE(fecha && hora && fh);
  EXPECT_EQ(fecha->ValorPred, "2024/02/29");
  // A time alone is held on 30 December 1899, day zero of the serial dates. The expected text goes
  // through the same conversion, so the test need not spell out how the "tt" marker looks.
  EXPECT_EQ(hora->ValorPred, Variant(Date::FromParts(1899, 12, 30, 14, 7, 9)).ToText());
  // Guards the line above: it proves the new pattern really changed the text.
  EXPECT_NE(hora->ValorPred, kHora);
  EXPECT_EQ(fh->ValorPred, "2024-03-05 14:07:09");
}

// Names lines met by several field collections of one thread, more of them than are kept worked
// out, in turns: each build reads its values by its own names line.
TEST_F(AddCampoResTest, EachCollectionReadsByItsOwnNamesLine) {
  // The first three lines hold the same names in different orders, the fourth differs in case and
  // blanks, the fifth starts with an unknown name and the last lacks TITULO. Reading one by
  // another's layout would swap the letters.
  const std::vector<std::string> lines = {
      "NOMCAMPO" + kSep + "TITULO" + kSep + "CAMPO",
      "TITULO" + kSep + "NOMCAMPO" + kSep + "CAMPO",
      "CAMPO" + kSep + "TITULO" + kSep + "NOMCAMPO",
      " nomcampo " + kSep + "CAMPO" + kSep + "TITULO",
      "X" + kSep + "NOMCAMPO" + kSep + "TITULO" + kSep + "CAMPO",
      "CAMPO" + kSep + "NOMCAMPO",  // no TITULO: Nombre
  };
  // Each row is Nombre, Titulo, CampoAct. For the second names line, TITULO¬NOMCAMPO¬CAMPO with
  // values a¬b¬c, Nombre is b, Titulo a and CampoAct c. In the last row Titulo repeats Nombre, b.
  const std::vector<std::vector<const char*>> expected = {
      {"a", "b", "c"}, {"b", "a", "c"}, {"c", "b", "a"},
      {"a", "c", "b"}, {"b", "c", "d"}, {"b", "b", "a"},
  };
  // Later rounds meet each line again after the others have passed, so a layout that was dropped
  // and worked out anew must give the same result.
  for (int round = 0; round < 3; ++round) {
    for (size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE("round " + Num(round) + ", names line " + Num(static_cast<long long>(i)));
      // A local collection per line, so names repeated across the rounds do not collide.
      cCampos c;
      c.IdForm("CLI");
      // As many values as names: a, b, c, ...
      std::string values = "a";
      // Adds one letter per further name: four names give a¬b¬c¬d. A surplus value would raise a
      // message, and a missing one would leave its name unused.
      for (size_t k = 1; k < Split(lines[i], kNot).size(); ++k) values += kSep + char('a' + k);
      cCampoPtr f = c.AddCampoRes(values, lines[i]);
      ASSERT_TRUE(f);
      EXPECT_EQ(f->Nombre, expected[i][0]);
      EXPECT_EQ(f->Titulo, expected[i][1]);
      EXPECT_EQ(f->CampoAct, expected[i][2]);
    }
  }
}

// Fields of one section built one after another while the clock, the session date or the
// regional patterns change: each default is the text of the moment and the settings it was
// built in, never one written for an earlier field.
TEST_F(AddCampoResTest, TimeAndDateDefaultsFollowEveryChangeBetweenFields) {
  struct Case {
    const char* what;
    std::function<void()> change;
    const char* hora;
    const char* fecha;
  };
  // Changes add up from row to row. The time pattern row still shows the clock moved to 14:07:10,
  // cut to "14.07", and the last row restores only the patterns, so the later clock and the 2023
  // session date remain.
  const std::vector<Case> cases = {
      {"as set up", [] {}, kHora, kFechaProg},
      {"the same again", [] {}, kHora, kFechaProg},
      {"clock a second on", [] { Clock::Fix(Date::FromParts(2024, 3, 5, 14, 7, 10)); }, "14:07:10",
       kFechaProg},
      {"session date", [] { Session().FECHAPROG = Date::FromParts(2023, 12, 31); }, "14:07:10",
       "31/12/2023"},
      {"time pattern", [] { Regional::Current().TimeFormat = "H.mm"; }, "14.07", "31/12/2023"},
      {"date pattern", [] { Regional::Current().ShortDate = "yyyy-M-d"; }, "14.07", "2023-12-31"},
      {"both back", [] { Regional::Current() = Regional{}; }, "14:07:10", "31/12/2023"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    const std::string i = Num(n++);
    cCampoPtr hora = Res({{"NOMCAMPO", "H" + i}, {"TIPO", "HORA"}});
    cCampoPtr fecha = Res({{"NOMCAMPO", "F" + i}, {"TIPO", "FECHA"}});
    // The explicit token takes another way in than the empty default, yet must give the same
    // current text.
    cCampoPtr token = Res({{"NOMCAMPO", "T" + i}, {"TIPO", "HORA"}, {"VALORPRED", "@HORA"}});
    ASSERT_TRUE(hora && fecha && token);
    EXPECT_EQ(hora->ValorPred, c.hora);
    EXPECT_EQ(token->ValorPred, c.hora);
    EXPECT_EQ(fecha->ValorPred, c.fecha);
  }
}

// A value that does not fit its member raises a message, and the answer decides how the build goes
// on. Ignore skips that one assignment; Retry attempts it again and, as the value is unchanged,
// fails again, so there is one message per answer.
TEST_F(AddCampoResTest, ValueThatDoesNotConvertUnderAbortRetryAndIgnore) {
  struct Case {
    const char* key;
    const char* value;
    int32_t number;
    std::vector<MsgBoxResult> answers;
  };
  // The limits sit right at the edges: 32768 is one past a signed 16-bit member, 256 one past a
  // byte and 2147483648 one past a signed 32-bit member. Text that is no number is a type mismatch
  // instead. B_FORZARLISTA rejects "1x", so it does not read leading digits as B_CANTCAMPOS does.
  const std::vector<Case> cases = {
      {"ANCHOCMP", "A", err::TypeMismatch, {MsgBoxResult::Ignore}},
      {"ANCHOCMP", "40000", err::Overflow, {MsgBoxResult::Ignore}},
      {"ANCHOCMP", "32768", err::Overflow, {MsgBoxResult::Ignore}},
      {"B_IDCAMPODEP", "256", err::Overflow, {MsgBoxResult::Ignore}},
      {"ALTO", "2147483648", err::Overflow, {MsgBoxResult::Ignore}},
      {"LARGOMIN", "999999999999999", err::Overflow, {MsgBoxResult::Ignore}},
      {"LARGOMIN", "1234567890123456789", err::Overflow, {MsgBoxResult::Ignore}},
      {"B_FORZARLISTA", "1x", err::TypeMismatch, {MsgBoxResult::Ignore}},
      {"INDEXC", "x", err::TypeMismatch, {MsgBoxResult::Ignore}},
      {"ALTO", "uno", err::TypeMismatch, {MsgBoxResult::Ignore}},
      {"B_IDCAMPODEP", "300", err::Overflow, {MsgBoxResult::Ignore}},
      {"B_IDCAMPODEP", "300", err::Overflow, {MsgBoxResult::Retry, MsgBoxResult::Ignore}},
      {"B_IDCAMPODEP", "-1", err::Overflow, {MsgBoxResult::Ignore}},
      {"B_CANTCAMPOS", "256", err::Overflow, {MsgBoxResult::Ignore}},
      {"B_FORZARLISTA", "si", err::TypeMismatch, {MsgBoxResult::Ignore}},
      {"POSICION", "N:300", err::Overflow, {MsgBoxResult::Ignore}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    campos = std::make_shared<cCampos>();
    campos->IdForm("CLI");
    dialogs->messageBoxes.clear();
    // Answers must be queued before the build, since the messages take them in order while it
    // runs.
    for (MsgBoxResult a : c.answers) dialogs->Answer(a);
    // The extra keys show that other members are still filled around the failing one: B_IDCAMPODEV
    // must arrive as 4.
    cCampoPtr f = Res({{"NOMCAMPO", "CODIGO"},
                       {c.key, c.value},
                       {"B_IDCAMPODEV", "4"},
                       {"TABLA", "t"},
                       {"CAMPO", "c"}});
    ASSERT_TRUE(f);
    ASSERT_EQ(dialogs->messageBoxes.size(), c.answers.size());
    for (const auto& box : dialogs->messageBoxes) {
      // rfind with position 0 tests for a prefix: the message must begin with the report for this
      // number, whatever follows it.
      EXPECT_EQ(box.text.rfind(Reporte(c.number), 0), 0u) << box.text;
      EXPECT_EQ(box.title, "Error inesperado");
      EXPECT_EQ(box.buttons, MsgBoxButtons::AbortRetryIgnore);
    }
    // Only the failing member keeps its creation value; the build went on.
    EXPECT_EQ(f->AnchoCampo, 0);
    // A failed INDEXC leaves the creation value 0, which differs from the -1 given when the key is
    // absent. Skipping the assignment is not the same as falling back to the default.
    EXPECT_EQ(f->Index, std::string(c.key) == "INDEXC" ? 0 : -1);
    EXPECT_EQ(f->Alto, 0);
    EXPECT_EQ(f->SqlColDep, 0);
    EXPECT_EQ(f->CantCampos, 0);
    EXPECT_FALSE(f->Forzarlista);
    EXPECT_EQ(f->SqlColRet, 4);
    EXPECT_EQ(f->AccionENTER, "TABSIG");
    EXPECT_EQ(campos->Count(), 1);
    EXPECT_EQ(campos->rsg->RecordCount(), 1);
    // The failure stays readable after the build; answering Ignore does not clear its number.
    EXPECT_EQ(CurrentFailure().Number, c.number);
    // The position is stored piece by piece, so the full text and the fitting "N" are already in
    // place when row 300 overflows the byte.
    if (std::string(c.key) == "POSICION") {
      EXPECT_EQ(f->PosCol, "N:300");
      EXPECT_EQ(f->Ajuste, "N");
      EXPECT_EQ(f->Fila, 0);
    }
  }
}

// Abort must leave no trace: null is returned and neither the collection, rsg nor Tbls grows,
// although ORIGEN "LLAVE" would have registered the table in a finished build.
TEST_F(AddCampoResTest, AbortLeavesBeforeTheFieldIsAddedOrReturned) {
  dialogs->Answer(MsgBoxResult::Abort);
  cCampoPtr f = Res({{"NOMCAMPO", "CODIGO"},
                     {"B_IDCAMPODEP", "300"},
                     {"TABLA", "t"},
                     {"CAMPO", "c"},
                     {"ORIGEN", "LLAVE"}});
  EXPECT_EQ(f, nullptr);
  ASSERT_EQ(dialogs->messageBoxes.size(), 1u);
  EXPECT_EQ(dialogs->messageBoxes[0].text.rfind(Reporte(err::Overflow), 0), 0u);
  EXPECT_EQ(campos->Count(), 0);
  EXPECT_EQ(campos->rsg->RecordCount(), 0);
  EXPECT_EQ(campos->Tbls->Count(), 0);
  // The pairs stay until the next build; the counter did not move.
  EXPECT_EQ(campos->ValorItem("nomcampo"), Variant("CODIGO"));
  cCampoPtr g = Res({{"NOMCAMPO", "OTRO"}});
  ASSERT_TRUE(g);
  EXPECT_EQ(g->IndexCmp(), 0);
  // The second build had a NOMCAMPO of its own, so a missing value here shows that a finished
  // build empties its pairs, not merely that it replaced the old ones.
  EXPECT_TRUE(campos->ValorItem("nomcampo").IsMissing());
}

// The pairs of a build that ended early are read later, when the caller's line may be gone.
TEST_F(AddCampoResTest, PairsKeptAfterAnEarlyEndDoNotDependOnTheCallersLine) {
  // Both early ends are covered: Abort returns null, while debug mode lets the failure out.
  // Neither adds the field, so CODIGO can be used again in the second pass.
  for (const bool debug : {false, true}) {
    SCOPED_TRACE(debug ? "failure to the caller" : "Abort");
    Session().ModoDepuracion = debug;
    // Only the first pass shows a message; debug mode raises the failure without asking.
    if (!debug) dialogs->Answer(MsgBoxResult::Abort);
    const std::string names = "NOMCAMPO" + kSep + "TITULO" + kSep + "B_IDCAMPODEP";
    std::string values = "CODIGO" + kSep + "Un titulo bastante largo" + kSep + "300";
    int32_t number = 0;
    try {
      EXPECT_EQ(campos->AddCampoRes(values, names), nullptr);
    } catch (const Failure& e) {
      number = e.Number();
    }
    EXPECT_EQ(number, debug ? err::Overflow : 0);
    // Filling with the same length overwrites the characters in place before the string is
    // replaced. Pairs that only pointed into the caller's line would now read "x" or other text.
    values.assign(values.size(), 'x');
    values = "otra linea";
    EXPECT_EQ(campos->ValorItem("nomcampo"), Variant("CODIGO"));
    EXPECT_EQ(campos->ValorItem("TITULO"), Variant("Un titulo bastante largo"));
    EXPECT_EQ(campos->ValorItem("b_idcampodep"), Variant("300"));
  }
}

// Covers lines whose names and values do not match up: surplus values, a repeated name, and names
// left without a value.
TEST_F(AddCampoResTest, ExtraValuesAndRepeatedNamesAreReportedAndSkipped) {
  dialogs->Answer(MsgBoxResult::Ignore).Answer(MsgBoxResult::Ignore);
  // Four values against two names: x and y have no name, so each raises its own subscript message
  // and uses one of the two queued answers.
  cCampoPtr f = campos->AddCampoRes("A" + kSep + "NUMERO" + kSep + "x" + kSep + "y",
                                    "NOMCAMPO" + kSep + "TIPO");
  ASSERT_TRUE(f);
  ASSERT_EQ(dialogs->messageBoxes.size(), 2u);
  for (const auto& box : dialogs->messageBoxes)
    EXPECT_EQ(box.text.rfind(Reporte(err::SubscriptOutOfRange), 0), 0u) << box.text;
  EXPECT_EQ(f->ID(), "CLI-A");
  EXPECT_EQ(f->Tipo(), "NUMERO");

  dialogs->messageBoxes.clear();
  // A repeated name brings a plain notice with only an OK button, hence a different answer from
  // the Ignore used above.
  dialogs->Answer(MsgBoxResult::OK);
  cCampoPtr g = campos->AddCampoRes("B" + kSep + "FECHA" + kSep + "C",
                                    "NOMCAMPO" + kSep + "TIPO" + kSep + "nomcampo");
  ASSERT_TRUE(g);
  ASSERT_EQ(dialogs->messageBoxes.size(), 1u);
  EXPECT_EQ(dialogs->messageBoxes[0].text, "El Campo <<  >> Esta repetido");
  EXPECT_EQ(dialogs->messageBoxes[0].buttons, MsgBoxButtons::OK);
  EXPECT_EQ(g->ID(), "CLI-B");  // the first value stays
  EXPECT_EQ(campos->Count(), 2);

  // Names beyond the last value are not used.
  cCampoPtr h = campos->AddCampoRes("D", "NOMCAMPO" + kSep + "TIPO");
  ASSERT_TRUE(h);
  EXPECT_EQ(h->Tipo(), "TEXTO");
  EXPECT_EQ(dialogs->messageBoxes.size(), 1u);
}

// With ModoDepuracion set, a failure leaves AddCampoRes as an exception instead of a message, so
// no answers are queued.
TEST_F(AddCampoResTest, InDebugModeFailuresReachTheCaller) {
  Session().ModoDepuracion = true;
  struct Case {
    Pairs pairs;
    int32_t number;
  };
  // The rows share one collection. The first two fail before their field is added, the third
  // succeeds with 0, and "c" then collides with "C" because IDs ignore letter case. That leaves
  // exactly one field.
  const std::vector<Case> cases = {
      {{{"NOMCAMPO", "A"}, {"ANCHOCMP", "A"}}, err::TypeMismatch},
      {{{"NOMCAMPO", "B"}, {"B_IDCAMPODEP", "300"}}, err::Overflow},
      {{{"NOMCAMPO", "C"}, {"TIPO", "NUMERO"}}, 0},
      {{{"NOMCAMPO", "c"}}, err::KeyExists},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pairs[0].second);
    int32_t got = 0;
    try {
      Res(c.pairs);
    } catch (const Failure& e) {
      got = e.Number();
    }
    EXPECT_EQ(got, c.number);
  }
  EXPECT_TRUE(dialogs->messageBoxes.empty());
  EXPECT_EQ(campos->Count(), 1);
}

// The load position is a byte. The first 255 fields take 0 to 254; F255 takes 255, and moving the
// counter on to 256 overflows. Ignore keeps it at 255, so F256 gets the same position and raises a
// second message. Both fields are still added, which makes 257.
TEST_F(AddCampoResTest, TheTextCounterOverflowsAtThe256thField) {
  for (int i = 0; i < 255; ++i) ASSERT_TRUE(Res({{"NOMCAMPO", "F" + std::to_string(i)}}));
  dialogs->Answer(MsgBoxResult::Ignore).Answer(MsgBoxResult::Ignore);
  cCampoPtr f = Res({{"NOMCAMPO", "F255"}});
  cCampoPtr g = Res({{"NOMCAMPO", "F256"}});
  ASSERT_TRUE(f && g);
  ASSERT_EQ(dialogs->messageBoxes.size(), 2u);
  EXPECT_EQ(dialogs->messageBoxes[0].text.rfind(Reporte(err::Overflow), 0), 0u);
  EXPECT_EQ(f->IndexCmp(), 255);
  EXPECT_EQ(f->Index, 254);
  EXPECT_EQ(g->IndexCmp(), 255);  // the counter stays at 255
  EXPECT_EQ(campos->Count(), 257);
}

}  // namespace
}  // namespace lum::test
