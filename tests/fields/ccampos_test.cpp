// The keyed field list, the field map, the parameter tables and the registration of built fields.
#include "lumapp/fields/cCampos.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fields/fields_fixture.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"

namespace lum::test {
namespace {

const std::string kSep = Utf8(kNot);

std::string Line(const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? kSep : "") + parts[i];
  return out;
}

class CamposTest : public FieldsTest {
 protected:
  cCampoPtr Nuevo(const std::string& id) {
    auto f = std::make_shared<cCampo>();
    f->ID(id);
    campos->Add(f, id);
    return f;
  }
};

TEST_F(CamposTest, FieldMapHasItsSevenColumnsAndStartsEmpty) {
  ASSERT_TRUE(campos->rsg);
  Recordset& rs = *campos->rsg;
  EXPECT_EQ(rs.State(), adStateOpen);
  EXPECT_EQ(rs.RecordCount(), 0);
  struct Col {
    const char* name;
    int type;
    int32_t size;
  };
  const std::vector<Col> cols = {{"IndexC", adInteger, 0},    {"Tabla", adVarChar, 30},
                                 {"NomCampo", adVarChar, 30}, {"Campo", adVarChar, 30},
                                 {"Tipo", adVarChar, 30},     {"Origen", adVarChar, 20},
                                 {"Separador", adVarChar, 1}};
  ASSERT_EQ(rs.Fields().Count(), static_cast<int32_t>(cols.size()));
  for (size_t i = 0; i < cols.size(); ++i) {
    SCOPED_TRACE(cols[i].name);
    const Field& f = rs.Fields().Item(static_cast<int32_t>(i));
    EXPECT_EQ(f.Name(), cols[i].name);
    EXPECT_EQ(f.Type(), cols[i].type);
    if (cols[i].size) {
      EXPECT_EQ(f.DefinedSize(), cols[i].size);
    }
  }
  ASSERT_TRUE(campos->Tbls);
  EXPECT_EQ(campos->Tbls->Count(), 0);
  EXPECT_EQ(campos->Count(), 0);
}

TEST_F(CamposTest, ItemFindsByPositionOrKeyAndOtherwiseGivesNothing) {
  cCampoPtr a = Nuevo("CLI-CODIGO");
  cCampoPtr b = Nuevo("CLI-Ñandú");
  struct Case {
    Variant index;
    cCampoPtr expected;
  };
  const std::vector<Case> cases = {
      {Variant(int32_t{1}), a},
      {Variant(int16_t{2}), b},
      {Variant(2.0), b},
      {Variant("cli-codigo"), a},
      {Variant("CLI-ÑANDÚ"), b},
      {Variant(int32_t{0}), nullptr},
      {Variant(int32_t{3}), nullptr},
      {Variant("CLI-NADA"), nullptr},
      {Variant(Null), nullptr},
      {Variant(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.index.Type()));
    EXPECT_EQ(campos->Item(c.index), c.expected);
  }
  EXPECT_EQ(campos->Item(1), a);
  EXPECT_EQ(campos->Item("Cli-Codigo"), a);
  EXPECT_EQ(campos->Item(std::string("nada")), nullptr);

  std::vector<cCampoPtr> order;
  for (const cCampoPtr& f : *campos) order.push_back(f);
  EXPECT_EQ(order, (std::vector<cCampoPtr>{a, b}));
}

TEST_F(CamposTest, AddPassesARepeatedKeyToTheCallerAndItemsIsTheListItself) {
  cCampoPtr a = Nuevo("X");
  try {
    campos->Add(std::make_shared<cCampo>(), "x");
    ADD_FAILURE() << "no failure";
  } catch (const Failure& e) {
    EXPECT_EQ(e.Number(), err::KeyExists);
  }
  EXPECT_EQ(campos->Count(), 1);
  EXPECT_TRUE(dialogs->messageBoxes.empty());

  auto other = std::make_shared<cCampo>();
  campos->Items().Add(other, "Y");
  EXPECT_EQ(campos->Count(), 2);
  EXPECT_EQ(campos->Item("y"), other);
  campos->Items().Remove(1);
  EXPECT_EQ(campos->Item(1), other);
}

TEST_F(CamposTest, RemovalsIgnoreEveryFailure) {
  cCampoPtr a = Nuevo("A");
  cCampoPtr b = Nuevo("B");
  Nuevo("C");
  campos->Renove(Variant("nada"));
  campos->Renove(Variant(int32_t{9}));
  campos->Renove(Variant(Null));
  EXPECT_EQ(campos->Count(), 3);
  campos->Renove(Variant("b"));
  campos->Renove(Variant(int32_t{1}));
  ASSERT_EQ(campos->Count(), 1);
  EXPECT_EQ(campos->Item("C")->ID(), "C");
  EXPECT_TRUE(dialogs->messageBoxes.empty());
}

TEST_F(CamposTest, RenoveAllKeepsFieldMapTablesAndCounters) {
  campos->IdForm("CLI");
  const std::string names = Line({"NOMCAMPO", "TABLA", "CAMPO", "ORIGEN"});
  campos->AddCampoRes(Line({"CODIGO", "clientes", "codigo", "LLAVE"}), names);
  campos->AddCampoRes(Line({"NOMBRE", "clientes", "nombre", ""}), names);
  ASSERT_EQ(campos->Count(), 2);
  campos->RenoveAll();
  EXPECT_EQ(campos->Count(), 0);
  EXPECT_EQ(campos->rsg->RecordCount(), 2);
  EXPECT_EQ(campos->Tbls->Count(), 1);
  // The text counter goes on from the first load.
  cCampoPtr f = campos->AddCampoRes(Line({"CODIGO"}), Line({"NOMCAMPO"}));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->IndexCmp(), 2);
  EXPECT_EQ(f->Index, 1);
  EXPECT_EQ(campos->Count(), 1);  // the old key is free again
}

TEST_F(CamposTest, ValorItemOutsideABuildGivesTheDefaultUnchanged) {
  const Variant zero = campos->ValorItem("NOMCAMPO", int16_t{0});
  EXPECT_EQ(zero.Type(), VarType::Int16);
  EXPECT_EQ(zero, Variant(int16_t{0}));
  EXPECT_EQ(campos->ValorItem("CUALQUIERA", 1.5).Type(), VarType::Double);
  EXPECT_TRUE(campos->ValorItem("NOMCAMPO").IsMissing());
}

TEST_F(CamposTest, ExisteCmpLooksUpTheFormCodeAndName) {
  cCampoPtr a = Nuevo("CLI-CODIGO");
  campos->IdForm("cli");
  cCampoPtr got;
  EXPECT_TRUE(campos->ExisteCmp("codigo", got));
  EXPECT_EQ(got, a);
  EXPECT_TRUE(campos->ExisteCmp("CODIGO"));

  campos->IdForm("PRV");
  cCampoPtr kept = a;
  EXPECT_FALSE(campos->ExisteCmp("CODIGO", kept));
  EXPECT_EQ(kept, a);  // not found leaves the argument alone
  EXPECT_FALSE(campos->ExisteCmp("CODIGO"));
}

TEST_F(CamposTest, RegistrationWritesTheFieldMapRowAndRegistersKeyTables) {
  campos->IdForm("CLI");
  const std::string names = Line({"NOMCAMPO", "TIPO", "TABLA", "CAMPO", "ORIGEN", "INDEXC"});
  struct Case {
    std::vector<std::string> values;
    bool row;
    int tables;  // entries after this field
  };
  const std::vector<Case> cases = {
      {{"CODIGO", "numero", "clientes", "codigo", "LLAVECOMB", "4"}, true, 1},
      {{"SUC", "texto", "CLIENTES", "sucursal", "llave", "5"}, true, 1},  // same table
      {{"NOTA", "texto", "clientes", "", "LLAVE", "6"}, false, 1},        // no column: no row
      {{"SUELTO", "texto", "", "", "LLAVE", "7"}, false, 2},              // a key without a table
      {{"TOTAL", "numero", "ventas", "total", "Index", "8"}, true, 2},
      {{"OTRO", "numero", "ventas", "otro", "LLAVES", "9"}, true, 2},  // not a key word
  };
  int rows = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values[0]);
    cCampoPtr f = campos->AddCampoRes(Line(c.values), names);
    ASSERT_TRUE(f);
    if (c.row) ++rows;
    EXPECT_EQ(campos->rsg->RecordCount(), rows);
    EXPECT_EQ(campos->Tbls->Count(), c.tables);
    if (c.row) {
      Recordset& rs = *campos->rsg;
      rs.MoveLast();
      EXPECT_EQ(rs.Value("IndexC"), Variant(int32_t{f->Index}));
      EXPECT_EQ(rs.Value("Tabla"), Variant(f->TablaAct));
      EXPECT_EQ(rs.Value("NomCampo"), Variant(f->Nombre));
      EXPECT_EQ(rs.Value("Campo"), Variant(f->CampoAct));
      EXPECT_EQ(rs.Value("Tipo"), Variant(f->Tipo()));
      EXPECT_EQ(rs.Value("Origen"), Variant(f->Origen));
      EXPECT_TRUE(rs.Value("Separador").IsNull());
    }
  }
  TablaPrmtPtr t = campos->Tbls->Item(Variant("Clientes"));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->CampoLlave, "CODIGO");  // the first key field of the table wins
  EXPECT_EQ(t->SepLlave, "");          // its delimiter: a number has none
  TablaPrmtPtr sin = campos->Tbls->Item(Variant(int32_t{2}));
  ASSERT_TRUE(sin);
  EXPECT_EQ(sin->Key, "");
  EXPECT_EQ(sin->CampoLlave, "SUELTO");
  EXPECT_EQ(sin->SepLlave, "'");
  EXPECT_TRUE(dialogs->messageBoxes.empty());
}

TEST_F(CamposTest, RepeatedFieldIsReportedReturnedMappedButNotListed) {
  campos->IdForm("CLI");
  const std::string names = Line({"NOMCAMPO", "TABLA", "CAMPO", "ORIGEN"});
  dialogs->Answer(MsgBoxResult::OK);
  cCampoPtr first = campos->AddCampoRes(Line({"CODIGO", "clientes", "codigo", "LLAVE"}), names);
  cCampoPtr second = campos->AddCampoRes(Line({"codigo", "ventas", "cliente", "LLAVE"}), names);
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_NE(first, second);
  ASSERT_EQ(dialogs->messageBoxes.size(), 1u);
  const auto& box = dialogs->messageBoxes[0];
  EXPECT_EQ(box.text, "El Campo << CLI-codigo >> Esta repetido");
  EXPECT_EQ(box.buttons, MsgBoxButtons::OK);
  EXPECT_EQ(box.title, "");
  EXPECT_EQ(campos->Count(), 1);
  EXPECT_EQ(campos->Item("CLI-CODIGO"), first);
  EXPECT_EQ(campos->rsg->RecordCount(), 2);
  EXPECT_EQ(campos->Tbls->Count(), 2);
  EXPECT_TRUE(campos->Tbls->ExisteItem(Variant("ventas")));
  EXPECT_EQ(CurrentFailure().Number, err::KeyExists);
  // The pairs were dropped after the (refused) add, as after a normal one.
  EXPECT_TRUE(campos->ValorItem("NOMCAMPO").IsMissing());
}

TEST_F(CamposTest, ReplacedFieldMapOrTablesOfNothingAreReportedPerStep) {
  campos->IdForm("CLI");
  campos->rsg = nullptr;
  campos->Tbls = nullptr;
  // AddNew, six column writes, Update, then the table registration: nine reports.
  for (int i = 0; i < 9; ++i) dialogs->Answer(MsgBoxResult::Ignore);
  cCampoPtr f = campos->AddCampoRes(Line({"CODIGO", "clientes", "codigo", "LLAVE"}),
                                    Line({"NOMCAMPO", "TABLA", "CAMPO", "ORIGEN"}));
  ASSERT_TRUE(f);
  EXPECT_EQ(campos->Count(), 1);
  ASSERT_EQ(dialogs->messageBoxes.size(), 9u);
  for (const auto& box : dialogs->messageBoxes) {
    EXPECT_EQ(box.text.rfind(Reporte(91), 0), 0u) << box.text;
    EXPECT_EQ(box.title, "Error inesperado");
    EXPECT_EQ(box.buttons, MsgBoxButtons::AbortRetryIgnore);
  }
}

}  // namespace
}  // namespace lum::test
