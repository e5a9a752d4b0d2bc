// Building fields from rows of a campos catalogue table in an in-memory SQLite database.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fields/fields_fixture.h"
#include "lumapp/base/Failure.h"
#include "lumapp/contracts/Connection.h"
#include "lumapp/fields/cCampos.h"

namespace lum::test {
namespace {

constexpr const char* kCampos = R"(CREATE TABLE campos (
  Id INTEGER PRIMARY KEY,
  IdForm VARCHAR(20) COLLATE NOCASE, LlaveComb VARCHAR(60) COLLATE NOCASE, IndexC INTEGER,
  NomCampo VARCHAR(30) COLLATE NOCASE, Titulo VARCHAR(60) COLLATE NOCASE,
  Formato VARCHAR(30) COLLATE NOCASE, Ancho INTEGER, AnchoTitulo INTEGER, B_AnchoDescrip INTEGER,
  LongitudMin INTEGER, Alto INTEGER, AccionENTER VARCHAR(20) COLLATE NOCASE,
  Estilo VARCHAR(20) COLLATE NOCASE, FormaGenerar VARCHAR(20) COLLATE NOCASE, Formula TEXT,
  FormOrigen VARCHAR(20) COLLATE NOCASE, Tabla VARCHAR(60) COLLATE NOCASE,
  Campo VARCHAR(60) COLLATE NOCASE, Origen VARCHAR(30) COLLATE NOCASE,
  Tipo VARCHAR(20) COLLATE NOCASE, B_TipoOrigen VARCHAR(20) COLLATE NOCASE, B_SQL TEXT,
  B_IdCampoDep INTEGER, B_IdCampoDev INTEGER, B_AnchoColumnas VARCHAR(60) COLLATE NOCASE,
  B_Cantcampos INTEGER, B_ForzarLista BOOLEAN, Alineacion INTEGER,
  ValorPredeterminado VARCHAR(60) COLLATE NOCASE, MensajeBE VARCHAR(100) COLLATE NOCASE))";

class AddCampoTest : public FieldsTest {
 protected:
  void SetUp() override {
    FieldsTest::SetUp();
    cn = Connection::Open("sqlite::memory:");
    cn->Execute(kCampos);
  }
  // Inserts one row (columns given as SQL literals; the rest Null) and opens it.
  RecordsetPtr Row(const std::map<std::string, std::string>& cols,
                   const std::string& select = "*") {
    std::string names = "Id", values = std::to_string(++id);
    for (const auto& [k, v] : cols) {
      names += ", " + k;
      values += ", " + v;
    }
    cn->Execute("INSERT INTO campos (" + names + ") VALUES (" + values + ")");
    auto rs = std::make_shared<Recordset>();
    rs->Open("SELECT " + select + " FROM campos WHERE Id = " + std::to_string(id), cn);
    return rs;
  }
  // A row with its identity and name, plus `more`.
  RecordsetPtr Campo(const std::string& nombre, std::map<std::string, std::string> more = {}) {
    more.emplace("LlaveComb", "'CLI-" + nombre + "'");
    more.emplace("NomCampo", "'" + nombre + "'");
    return Row(more);
  }

  ConnectionPtr cn;
  int id = 0;
};

TEST_F(AddCampoTest, FullRowFillsEveryMember) {
  cCampoPtr f = campos->AddCampo(Row({{"IdForm", "'CLI'"},
                                      {"LlaveComb", "'CLI-CODIGO'"},
                                      {"IndexC", "4"},
                                      {"NomCampo", "'CODIGO'"},
                                      {"Titulo", "'Código'"},
                                      {"Formato", "'000'"},
                                      {"Ancho", "120"},
                                      {"AnchoTitulo", "80"},
                                      {"B_AnchoDescrip", "200"},
                                      {"LongitudMin", "3"},
                                      {"Alto", "70000"},
                                      {"AccionENTER", "'GRABAR'"},
                                      {"Estilo", "'NEGRITA'"},
                                      {"FormaGenerar", "'RECORDAR'"},
                                      {"Formula", "'{A}*2'"},
                                      {"FormOrigen", "'PRV'"},
                                      {"Tabla", "'clientes'"},
                                      {"Campo", "'codigo'"},
                                      {"Origen", "'LLAVE'"},
                                      {"Tipo", "'numero'"},
                                      {"B_TipoOrigen", "'LISTA'"},
                                      {"B_SQL", "'SELECT codigo FROM clientes'"},
                                      {"B_IdCampoDep", "1"},
                                      {"B_IdCampoDev", "2"},
                                      {"B_AnchoColumnas", "'10;20'"},
                                      {"B_Cantcampos", "2"},
                                      {"B_ForzarLista", "1"},
                                      {"Alineacion", "6"},
                                      {"ValorPredeterminado", "'7'"},
                                      {"MensajeBE", "'ayuda'"}}));
  ASSERT_TRUE(f);
  EXPECT_TRUE(dialogs->messageBoxes.empty());
  EXPECT_EQ(f->ID(), "CLI-CODIGO");
  EXPECT_EQ(f->Index, 4);
  EXPECT_EQ(f->Nombre, "CODIGO");
  EXPECT_EQ(f->Titulo, "Código");
  EXPECT_EQ(f->Formato, "000");
  EXPECT_EQ(f->AnchoCampo, 120);
  EXPECT_EQ(f->AnchoTitulo, 80);
  EXPECT_EQ(f->AnchoDesc, 200);
  EXPECT_EQ(f->LargoMin, 3);
  EXPECT_EQ(f->Alto, 70000);
  EXPECT_EQ(f->AccionENTER, "GRABAR");
  EXPECT_EQ(f->Estilo, "NEGRITA");
  EXPECT_EQ(f->FormaGenerar, "RECORDAR");
  EXPECT_EQ(f->Formula, "{A}*2");
  EXPECT_EQ(f->FormOrigen, "PRV");
  EXPECT_EQ(f->TablaAct, "clientes");
  EXPECT_EQ(f->CampoAct, "codigo");
  EXPECT_EQ(f->Origen, "LLAVE");
  EXPECT_EQ(f->Tipo(), "NUMERO");
  EXPECT_EQ(f->SepTD, "");
  EXPECT_EQ(f->TipoEnum, cTipoD::Numero);
  EXPECT_EQ(f->TipoOri, "LISTA");
  EXPECT_EQ(f->SqlEL, "SELECT codigo FROM clientes");
  EXPECT_EQ(f->SqlGL, "SELECT codigo FROM clientes");
  EXPECT_EQ(f->SqlColDep, 1);
  EXPECT_EQ(f->SqlColRet, 2);
  EXPECT_EQ(f->AnchoCols, "10;20");
  EXPECT_EQ(f->CantCampos, 2);
  EXPECT_TRUE(f->Forzarlista);
  EXPECT_EQ(f->AlineacionGrid, 6);
  EXPECT_EQ(f->Alineacion, 1);
  EXPECT_EQ(f->ValorPred, "7");
  EXPECT_EQ(f->VariableVP, "");
  EXPECT_EQ(f->MensajeBE, "");  // the column is not read
  EXPECT_EQ(f->IndexCmp(), 0);
  EXPECT_EQ(campos->Item("cli-codigo"), f);
  campos->IdForm("CLI");
  EXPECT_TRUE(campos->ExisteCmp("codigo"));

  Recordset& map = *campos->rsg;
  ASSERT_EQ(map.RecordCount(), 1);
  map.MoveFirst();
  EXPECT_EQ(map.Value("IndexC"), Variant(int32_t{4}));
  EXPECT_EQ(map.Value("Tipo"), Variant("NUMERO"));
  TablaPrmtPtr t = campos->Tbls->Item(Variant("CLIENTES"));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->CampoLlave, "CODIGO");
  EXPECT_EQ(t->SepLlave, "");
}

TEST_F(AddCampoTest, NullColumnsTakeTheCatalogueDefaults) {
  cCampoPtr f = campos->AddCampo(Campo("NOMBRE"));
  ASSERT_TRUE(f);
  EXPECT_TRUE(dialogs->messageBoxes.empty());
  EXPECT_EQ(f->Index, 0);
  EXPECT_EQ(f->Titulo, "NOMBRE");
  EXPECT_EQ(f->Formato, "");
  EXPECT_EQ(f->AnchoCampo, 0);
  EXPECT_EQ(f->Alto, 0);
  EXPECT_EQ(f->AccionENTER, "TABSIG");
  EXPECT_EQ(f->Estilo, "NORMAL");
  EXPECT_EQ(f->Origen, "Index");
  EXPECT_EQ(f->Tipo(), "TEXTOSL");
  EXPECT_EQ(f->SepTD, "'");
  EXPECT_EQ(f->TipoEnum, cTipoD::TextoSL);
  EXPECT_EQ(f->TipoOri, "SQL");
  EXPECT_EQ(f->SqlEL, "");
  EXPECT_EQ(f->AnchoCols, "");  // from text it would be "0"
  EXPECT_EQ(f->CantCampos, 0);
  EXPECT_FALSE(f->Forzarlista);
  EXPECT_EQ(f->AlineacionGrid, 1);
  EXPECT_EQ(f->Alineacion, 0);
  EXPECT_EQ(f->ValorPred, "");
  EXPECT_EQ(campos->rsg->RecordCount(), 0);  // no table: no field-map row
  EXPECT_EQ(campos->Tbls->Count(), 0);       // "Index" is not a key
}

TEST_F(AddCampoTest, EmptyTextsAreNotNull) {
  cCampoPtr f = campos->AddCampo(
      Campo("X", {{"Titulo", "''"}, {"Origen", "''"}, {"AccionENTER", "''"}, {"Alto", "0"}}));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Titulo, "");
  EXPECT_EQ(f->Origen, "");
  EXPECT_EQ(f->AccionENTER, "");
  EXPECT_EQ(f->Alto, 0);
}

TEST_F(AddCampoTest, NullIndexCountsTheCallsOfTheCollection) {
  campos->AddCampo(Campo("A", {{"IndexC", "10"}}));
  campos->AddCampo(Campo("B", {{"IndexC", "11"}}));
  cCampoPtr third = campos->AddCampo(Campo("C"));
  ASSERT_TRUE(third);
  EXPECT_EQ(third->Index, 2);
  // The count goes on after RenoveAll.
  campos->RenoveAll();
  cCampoPtr fourth = campos->AddCampo(Campo("D"));
  ASSERT_TRUE(fourth);
  EXPECT_EQ(fourth->Index, 3);
}

TEST_F(AddCampoTest, TypeWordsBecomeTypesDelimitersAndKinds) {
  struct Case {
    const char* tipo;  // nullptr = Null
    const char* stored;
    const char* sep;
    cTipoD kind;
  };
  const std::vector<Case> cases = {
      {"'texto'", "TEXTOSL", "'", cTipoD::TextoSL},   {nullptr, "TEXTOSL", "'", cTipoD::TextoSL},
      {"'TextoML'", "TEXTOML", "'", cTipoD::TextoML}, {"'numero'", "NUMERO", "", cTipoD::Numero},
      {"'Hora'", "HORA", "'", cTipoD::Fecha},         {"'logico'", "LOGICO", "", cTipoD::Logico},
      {"'moneda'", "MONEDA", "", cTipoD::TextoSL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tipo ? c.tipo : "Null");
    std::map<std::string, std::string> more;
    if (c.tipo) more["Tipo"] = c.tipo;
    cCampoPtr f = campos->AddCampo(Campo(std::string("T") + std::to_string(id), more));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Tipo(), c.stored);
    EXPECT_EQ(f->SepTD, c.sep);
    EXPECT_EQ(f->TipoEnum, c.kind);
  }
}

TEST_F(AddCampoTest, AlignmentByCodeAndByTypeWhenNullOrNine) {
  struct Case {
    const char* alin;  // nullptr = Null
    const char* tipo;
    int grid;
    int alineacion;
  };
  const std::vector<Case> cases = {
      {nullptr, "NUMERO", 7, 1}, {nullptr, "FECHA", 4, 2},     {nullptr, "TEXTOSL", 1, 0},
      {nullptr, "HORA", 4, 2},   {nullptr, "FECHAHORA", 4, 2}, {nullptr, "LOGICO", 1, 0},
      {"9", "NUMERO", 7, 1},     {"9", "TEXTO", 1, 0},         {"0", "NUMERO", 1, 0},
      {"0", "FECHA", 1, 0},      {"1", "TEXTO", 7, 1},         {"2", "TEXTO", 4, 2},
      {"3", "TEXTO", 3, 2},      {"4", "TEXTO", 4, 2},         {"5", "NUMERO", 5, 2},
      {"6", "TEXTO", 6, 1},      {"7", "TEXTO", 7, 1},         {"8", "FECHA", 8, 1},
      {"10", "NUMERO", 1, 0},    {"-3", "NUMERO", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.alin ? c.alin : "Null") + " " + c.tipo);
    std::map<std::string, std::string> more{{"Tipo", std::string("'") + c.tipo + "'"}};
    if (c.alin) more["Alineacion"] = c.alin;
    cCampoPtr f = campos->AddCampo(Campo("A" + std::to_string(id), more));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->AlineacionGrid, c.grid);
    EXPECT_EQ(f->Alineacion, c.alineacion);
  }
}

TEST_F(AddCampoTest, DefaultValueResolutionOfTheCatalogue) {
  struct Case {
    const char* tipo;
    const char* valor;  // nullptr = Null
    std::string pred;
    const char* variable;
  };
  const std::vector<Case> cases = {
      {"NUMERO", nullptr, "0", ""},
      {"FECHA", nullptr, kFechaProg, "@FECHASESION"},
      {"HORA", nullptr, kHora, "@TIME"},
      {"FECHAHORA", nullptr, std::string(kHoy) + " " + kHora, "@DATETIME"},
      {"LOGICO", nullptr, "False", ""},
      {"TEXTOSL", nullptr, "", ""},
      {"NUMERO", "''", "0", ""},
      {"TEXTOSL", "'@mes'", "2024-02", "@MES"},
      {"NUMERO", "'@Puesto'", "3", "@PUESTO"},
      {"FECHA", "'@FECHAPROG'", kFechaProg, "@FECHASESION"},
      {"FECHA", "'@fechasesion'", kFechaProg, "@FECHASESION"},
      {"HORA", "'@HORA'", "@HORA", ""},  // recognised only in configuration text
      {"FECHAHORA", "'@FECHAHORA'", "@FECHAHORA", ""},
      {"TEXTOSL", "'@OTRO'", "@OTRO", ""},
      {"TEXTOSL", "'abc'", "abc", ""},
      {"NUMERO", "12", "12", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tipo) + " " + (c.valor ? c.valor : "Null"));
    std::map<std::string, std::string> more{{"Tipo", std::string("'") + c.tipo + "'"}};
    if (c.valor) more["ValorPredeterminado"] = c.valor;
    cCampoPtr f = campos->AddCampo(Campo("V" + std::to_string(id), more));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->ValorPred, c.pred);
    EXPECT_EQ(f->VariableVP, c.variable);
  }
}

TEST_F(AddCampoTest, KeyOriginsRegisterTheirTable) {
  campos->AddCampo(Campo("A", {{"Tabla", "'ventas'"}, {"Campo", "'a'"}, {"Origen", "'Index'"}}));
  EXPECT_EQ(campos->Tbls->Count(), 0);
  campos->AddCampo(Campo(
      "B",
      {{"Tabla", "'ventas'"}, {"Campo", "'b'"}, {"Origen", "'LLAVECOMB'"}, {"Tipo", "'FECHA'"}}));
  campos->AddCampo(
      Campo("C", {{"Tabla", "'VENTAS'"}, {"Campo", "'c'"}, {"Origen", "'llavecomb'"}}));
  ASSERT_EQ(campos->Tbls->Count(), 1);
  TablaPrmtPtr t = campos->Tbls->Item(Variant(int32_t{1}));
  EXPECT_EQ(t->Key, "ventas");
  EXPECT_EQ(t->CampoLlave, "B");
  EXPECT_EQ(t->SepLlave, "'");
  EXPECT_EQ(campos->rsg->RecordCount(), 3);
}

TEST_F(AddCampoTest, NullIdentityOrNameIsReportedAndIgnored) {
  dialogs->Answer(MsgBoxResult::Ignore);
  cCampoPtr f = campos->AddCampo(Row({{"NomCampo", "'SINLLAVE'"}}));
  ASSERT_TRUE(f);
  ASSERT_EQ(dialogs->messageBoxes.size(), 1u);
  EXPECT_EQ(dialogs->messageBoxes[0].text.rfind(Reporte(err::InvalidUseOfNull), 0), 0u);
  EXPECT_EQ(f->ID(), "");
  EXPECT_EQ(f->Nombre, "SINLLAVE");
  EXPECT_EQ(campos->Count(), 1);  // added without a key
  EXPECT_EQ(campos->Item(1), f);

  // A Null name fails for the name and again for the caption that defaults to it.
  dialogs->messageBoxes.clear();
  dialogs->Answer(MsgBoxResult::Ignore).Answer(MsgBoxResult::Ignore);
  cCampoPtr g = campos->AddCampo(Row({{"LlaveComb", "'CLI-X'"}}));
  ASSERT_TRUE(g);
  ASSERT_EQ(dialogs->messageBoxes.size(), 2u);
  for (const auto& box : dialogs->messageBoxes)
    EXPECT_EQ(box.text.rfind(Reporte(err::InvalidUseOfNull), 0), 0u) << box.text;
  EXPECT_EQ(g->Nombre, "");
  EXPECT_EQ(g->Titulo, "");
}

TEST_F(AddCampoTest, MissingColumnIsReportedForThatMemberOnly) {
  dialogs->Answer(MsgBoxResult::Ignore);
  cCampoPtr f = campos->AddCampo(
      Row({{"LlaveComb", "'CLI-A'"}, {"NomCampo", "'A'"}, {"Estilo", "'GRANDE'"}},
          "LlaveComb, IndexC, NomCampo, Titulo, Formato, Ancho, AnchoTitulo, B_AnchoDescrip, "
          "LongitudMin, Alto, Estilo, FormaGenerar, Formula, FormOrigen, Tabla, Campo, Origen, "
          "Tipo, B_TipoOrigen, B_SQL, B_IdCampoDep, B_IdCampoDev, B_AnchoColumnas, B_Cantcampos, "
          "B_ForzarLista, Alineacion, ValorPredeterminado"));
  ASSERT_TRUE(f);
  ASSERT_EQ(dialogs->messageBoxes.size(), 1u);
  EXPECT_EQ(dialogs->messageBoxes[0].text.rfind(Reporte(err::ItemNotFound), 0), 0u)
      << dialogs->messageBoxes[0].text;
  EXPECT_EQ(f->AccionENTER, "");  // its creation value
  EXPECT_EQ(f->Estilo, "GRANDE");
}

// The columns are found by name in every column set: one recordset reopened on the columns in
// another order, and another recordset in between, each give their own row's members.
TEST_F(AddCampoTest, ColumnsAreFoundAgainInEachColumnSet) {
  Campo("A", {{"Estilo", "'GRANDE'"}, {"Ancho", "11"}, {"Tabla", "'ta'"}});
  Campo("B", {{"Estilo", "'CHICO'"}, {"Ancho", "22"}, {"Tabla", "'tb'"}});
  const std::string todas =
      "LlaveComb, IndexC, NomCampo, Titulo, Formato, Ancho, AnchoTitulo, B_AnchoDescrip, "
      "LongitudMin, Alto, AccionENTER, Estilo, FormaGenerar, Formula, FormOrigen, Tabla, Campo, "
      "Origen, Tipo, B_TipoOrigen, B_SQL, B_IdCampoDep, B_IdCampoDev, B_AnchoColumnas, "
      "B_Cantcampos, B_ForzarLista, Alineacion, ValorPredeterminado";
  const std::string alReves =
      "ValorPredeterminado, Alineacion, B_ForzarLista, B_Cantcampos, B_AnchoColumnas, "
      "B_IdCampoDev, B_IdCampoDep, B_SQL, B_TipoOrigen, Tipo, Origen, Campo, Tabla, FormOrigen, "
      "Formula, FormaGenerar, Estilo, AccionENTER, Alto, LongitudMin, B_AnchoDescrip, "
      "AnchoTitulo, Ancho, Formato, Titulo, NomCampo, IndexC, LlaveComb";
  struct Caso {
    const char* nombre;
    std::string columnas;
    const char* estilo;
    int16_t ancho;
    const char* tabla;
  };
  const Caso casos[] = {{"A", todas, "GRANDE", 11, "ta"},
                        {"B", alReves, "CHICO", 22, "tb"},
                        {"A", "Id, " + alReves, "GRANDE", 11, "ta"},
                        {"B", todas, "CHICO", 22, "tb"}};
  auto rs = std::make_shared<Recordset>();
  auto otro = std::make_shared<Recordset>();
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.nombre) + ": " + c.columnas.substr(0, 30));
    const std::string sql =
        "SELECT " + c.columnas + " FROM campos WHERE NomCampo = '" + c.nombre + "'";
    if (rs->State() == adStateOpen) rs->Close();
    rs->Open(sql, cn);
    // Another column set read in between, on the same thread.
    if (otro->State() == adStateOpen) otro->Close();
    otro->Open("SELECT * FROM campos WHERE NomCampo <> '" + std::string(c.nombre) + "'", cn);
    ASSERT_TRUE(std::make_shared<cCampos>()->AddCampo(*otro));
    cCampoPtr f = std::make_shared<cCampos>()->AddCampo(*rs);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->ID(), std::string("CLI-") + c.nombre);
    EXPECT_EQ(f->Nombre, c.nombre);
    EXPECT_EQ(f->Estilo, c.estilo);
    EXPECT_EQ(f->AnchoCampo, c.ancho);
    EXPECT_EQ(f->TablaAct, c.tabla);
  }
  EXPECT_TRUE(dialogs->messageBoxes.empty());
}

TEST_F(AddCampoTest, NumberOutOfRangeUnderAbortRetryAndIgnore) {
  struct Case {
    const char* column;
    const char* value;
    std::vector<MsgBoxResult> answers;
    bool returned;
  };
  const std::vector<Case> cases = {
      {"B_Cantcampos", "300", {MsgBoxResult::Ignore}, true},
      {"B_Cantcampos", "300", {MsgBoxResult::Retry, MsgBoxResult::Ignore}, true},
      {"B_Cantcampos", "300", {MsgBoxResult::Abort}, false},
      {"B_IdCampoDep", "-1", {MsgBoxResult::Ignore}, true},
      {"Ancho", "40000", {MsgBoxResult::Ignore}, true},
      {"IndexC", "32768", {MsgBoxResult::Ignore}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + "=" + c.value);
    campos = std::make_shared<cCampos>();
    dialogs->messageBoxes.clear();
    for (MsgBoxResult a : c.answers) dialogs->Answer(a);
    cCampoPtr f = campos->AddCampo(
        Campo("N" + std::to_string(id),
              {{c.column, c.value}, {"B_ForzarLista", "1"}, {"Tabla", "'t'"}, {"Campo", "'c'"}}));
    ASSERT_EQ(dialogs->messageBoxes.size(), c.answers.size());
    for (const auto& box : dialogs->messageBoxes) {
      EXPECT_EQ(box.text.rfind(Reporte(err::Overflow), 0), 0u) << box.text;
      EXPECT_EQ(box.title, "Error inesperado");
    }
    if (!c.returned) {
      EXPECT_EQ(f, nullptr);
      EXPECT_EQ(campos->Count(), 0);
      EXPECT_EQ(campos->rsg->RecordCount(), 0);
      continue;
    }
    ASSERT_TRUE(f);
    EXPECT_EQ(f->CantCampos, 0);
    EXPECT_EQ(f->SqlColDep, 0);
    EXPECT_EQ(f->AnchoCampo, 0);
    EXPECT_EQ(f->Index, 0);
    EXPECT_TRUE(f->Forzarlista);  // the members after the failing one were read
    EXPECT_EQ(campos->Count(), 1);
    EXPECT_EQ(campos->rsg->RecordCount(), 1);
  }
}

TEST_F(AddCampoTest, TableNameTooLongForTheFieldMap) {
  const std::string longName(31, 't');
  // Ignore: the row is saved without the table name; the table is still registered.
  dialogs->Answer(MsgBoxResult::Ignore);
  cCampoPtr f = campos->AddCampo(
      Campo("LARGO", {{"Tabla", "'" + longName + "'"}, {"Campo", "'c'"}, {"Origen", "'LLAVE'"}}));
  ASSERT_TRUE(f);
  ASSERT_EQ(dialogs->messageBoxes.size(), 1u);
  EXPECT_EQ(dialogs->messageBoxes[0].text.rfind(Reporte(err::MultipleStepErrors), 0), 0u)
      << dialogs->messageBoxes[0].text;
  EXPECT_EQ(CurrentFailure().Number, err::MultipleStepErrors);
  EXPECT_EQ(dialogs->messageBoxes[0].title, "Error inesperado");
  EXPECT_EQ(f->TablaAct, longName);
  ASSERT_EQ(campos->rsg->RecordCount(), 1);
  campos->rsg->MoveFirst();
  EXPECT_TRUE(campos->rsg->Value("Tabla").IsNull());
  EXPECT_EQ(campos->rsg->Value("NomCampo"), Variant("LARGO"));
  EXPECT_TRUE(campos->Tbls->ExisteItem(Variant(longName)));

  // Abort: the field is returned (and listed), its table is not registered.
  dialogs->messageBoxes.clear();
  dialogs->Answer(MsgBoxResult::Abort);
  cCampoPtr g = campos->AddCampo(
      Campo("LARGO2", {{"Tabla", "'" + longName + "x'"}, {"Campo", "'c'"}, {"Origen", "'LLAVE'"}}));
  ASSERT_TRUE(g);
  EXPECT_EQ(dialogs->messageBoxes.size(), 1u);
  EXPECT_EQ(campos->Item("CLI-LARGO2"), g);
  EXPECT_EQ(campos->Tbls->Count(), 1);
}

TEST_F(AddCampoTest, TrapsInDebugModeToo) {
  Session().ModoDepuracion = true;
  dialogs->Answer(MsgBoxResult::Ignore);
  cCampoPtr f = campos->AddCampo(Campo("D", {{"B_IdCampoDev", "999"}}));
  ASSERT_TRUE(f);
  EXPECT_EQ(dialogs->messageBoxes.size(), 1u);
  // A repeated identity is a notice here as well.
  dialogs->Answer(MsgBoxResult::OK);
  cCampoPtr g = campos->AddCampo(Campo("D"));
  ASSERT_TRUE(g);
  ASSERT_EQ(dialogs->messageBoxes.size(), 2u);
  EXPECT_EQ(dialogs->messageBoxes[1].text, "El Campo << CLI-D >> Esta repetido");
  EXPECT_EQ(campos->Count(), 1);
}

TEST_F(AddCampoTest, The256thCallOverflowsTheCounter) {
  auto rs = std::make_shared<Recordset>();
  cn->Execute("INSERT INTO campos (Id, LlaveComb, NomCampo) VALUES (1000, 'K', 'N')");
  rs->Open("SELECT * FROM campos WHERE Id = 1000", cn);
  for (int i = 0; i < 255; ++i) {
    dialogs->AllowUnused();
    if (i > 0) dialogs->Answer(MsgBoxResult::OK);  // the repeated-key notices
    campos->AddCampo(rs);
  }
  dialogs->messageBoxes.clear();
  dialogs->Answer(MsgBoxResult::Ignore).Answer(MsgBoxResult::OK);
  cCampoPtr f = campos->AddCampo(rs);
  ASSERT_TRUE(f);
  ASSERT_EQ(dialogs->messageBoxes.size(), 2u);
  EXPECT_EQ(dialogs->messageBoxes[0].text.rfind(Reporte(err::Overflow), 0), 0u);
  EXPECT_EQ(f->Index, 254);  // the counter stayed at 255
}

}  // namespace
}  // namespace lum::test
