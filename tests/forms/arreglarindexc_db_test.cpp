// The field index repair on the demo catalogue, on each backend: the customers table loses a
// column, has one renamed and gains one; each answer is checked in the campos rows and in the
// fields. Also the load by code (CargarRes) of the demo's invoice with its lines.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "forms/catalogue_sample_fixture.h"
#include "lumapp/base/Convert.h"
#include "lumapp/base/Regional.h"
#include "lumapp/contracts/SqlScript.h"
#include "lumapp/contracts/companions/cEntornoDatos.h"
#include "lumapp/forms/cFormulario.h"
#include "lumapp/session/cAplicacion.h"
#include "lumapp/state/SessionState.h"
#include "support/BackendTest.h"
#include "support/Failures.h"
#include "support/ScriptedDialogs.h"

namespace lum::test {
namespace {

class CatalogueCare : public DemoCatalogueTest {
 protected:
  void SetUp() override {
    DemoCatalogueTest::SetUp();
    if (app) Login("ana");
  }

  std::shared_ptr<cFormulario> Load(const std::string& code) {
    auto f = std::make_shared<cFormulario>();
    f->CN = cn;
    EXPECT_TRUE(f->CargarConf(code));
    return f;
  }
  RecordsetPtr Open(const std::string& sql) {
    auto rs = std::make_shared<Recordset>();
    rs->Open(sql, cn);
    return rs;
  }
  // The customers table after the change: Nit renamed NIF (same place), Cupo dropped (Notas moves
  // from 9 to 8), Email added at the end (9).
  void ChangeCustomers() {
    cn->Execute("ALTER TABLE clientes RENAME COLUMN Nit TO NIF");
    cn->Execute("ALTER TABLE clientes DROP COLUMN Cupo");
    cn->Execute("ALTER TABLE clientes ADD COLUMN Email VARCHAR(60)");
  }
  RecordsetPtr Customers() { return Open("SELECT * FROM clientes WHERE 1 = 0"); }

  // The campos rows of a form: LlaveComb -> "NomCampo@IndexC".
  std::map<std::string, std::string> Rows(const std::string& form) {
    std::map<std::string, std::string> out;
    auto rs = Open("SELECT LlaveComb, NomCampo, IndexC FROM campos WHERE IdForm = " +
                   SqlText(form));
    for (; !rs->Eof(); rs->MoveNext())
      out[rs->Value("LlaveComb").ToText()] =
          rs->Value("NomCampo").ToText() + "@" + rs->Value("IndexC").ToText();
    return out;
  }
  // Every column of every campos row, as text, for "nothing changed" comparisons.
  std::vector<std::string> AllRows() {
    std::vector<std::string> out;
    auto rs = Open("SELECT * FROM campos ORDER BY LlaveComb");
    for (; !rs->Eof(); rs->MoveNext()) {
      std::string line;
      for (Field& c : rs->Fields()) line += c.Value().ToText() + "|";
      out.push_back(line);
    }
    return out;
  }
  // The fields of a collection: ID -> "Nombre@Index".
  static std::map<std::string, std::string> Fields(const cCampos& c) {
    std::map<std::string, std::string> out;
    for (const cCampoPtr& f : c) out[f->ID()] = f->Nombre + "@" + std::to_string(f->Index);
    return out;
  }

};

TEST_P(CatalogueCare, EachAnswerForAFieldWithoutItsColumn) {
  ChangeCustomers();
  // The rows and fields every answer shares: Notas re-indexed, Cupo deleted, Email added.
  const std::map<std::string, std::string> common = {
      {"CLIENTES-Sucursal", "Sucursal@0"}, {"CLIENTES-Codigo", "Codigo@1"},
      {"CLIENTES-Nombre", "Nombre@2"},     {"CLIENTES-Direccion", "Direccion@4"},
      {"CLIENTES-Telefono", "Telefono@5"}, {"CLIENTES-FechaAlta", "FechaAlta@6"},
      {"CLIENTES-Activo", "Activo@7"},     {"CLIENTES-Notas", "Notas@8"},
      {"CLIENTES-Email", "Email@9"}};
  struct Case {
    const char* name;
    int button;  // for Nit: 0 change, 1 delete, 2 cancel; -1 closes the window
    std::map<std::string, std::string> extra;  // the rows and fields beyond `common`
  } cases[] = {
      {"change", 0, {{"CLIENTES-Nit", "NIF@3"}}},
      {"delete", 1, {{"CLIENTES-NIF", "NIF@3"}}},
      {"cancel", 2, {{"CLIENTES-Nit", "Nit@3"}, {"CLIENTES-NIF", "NIF@3"}}},
      {"closed", -1, {{"CLIENTES-Nit", "Nit@3"}, {"CLIENTES-NIF", "NIF@3"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    ChangeCustomers();
    auto f = Load("CLIENTES");
    if (c.button < 0) {
      dialogs->CloseMsgWindow();
    } else {
      dialogs->PressButton(c.button);
    }
    dialogs->PressButton(1);  // Cupo: delete
    ASSERT_TRUE(f->ArreglarIndexC(Customers()));

    ASSERT_EQ(dialogs->msgWindows.size(), 2u);
    const auto& nit = dialogs->msgWindows[0];
    EXPECT_EQ(nit.caption, "Campo no encontrado");
    EXPECT_EQ(nit.message, "El campo << Nit >> No existe en el DataSet. \xC2\xBFQue desea hacer?");
    EXPECT_EQ(nit.captions,
              (std::vector<std::string>{"Cambiar por << NIF >>", " Eliminarlo", " Cancelar"}));
    EXPECT_EQ(nit.defaultButton, 1);
    EXPECT_EQ(nit.cancelButton, -1);  // Escape picks no button: index 3 is beyond the last
    EXPECT_EQ(nit.widths, (std::vector<int32_t>{2000, 2000, 2000}));
    EXPECT_EQ(dialogs->msgWindows[1].captions[0], "Cambiar por << Notas >>");

    std::map<std::string, std::string> want = common;
    want.insert(c.extra.begin(), c.extra.end());
    EXPECT_EQ(Rows("CLIENTES"), want);
    EXPECT_EQ(Fields(*f->SeccionM()->Campos()), want);
    // The new field is the last one, with the repair's members; its row has the repair's columns.
    const cCampoPtr email = f->SeccionM()->Campos()->Item(f->SeccionM()->Campos()->Count());
    ASSERT_TRUE(email);
    EXPECT_EQ(email->ID(), "CLIENTES-Email");
    EXPECT_EQ(email->Titulo, "Email");
    EXPECT_EQ(email->FormaGenerar, "DIGITAR");
    EXPECT_EQ(email->AnchoTitulo, 0);
    auto row = Open("SELECT * FROM campos WHERE LlaveComb = 'CLIENTES-Email'");
    ASSERT_EQ(row->RecordCount(), 1);
    EXPECT_EQ(ToInt32(row->Value("Ancho")), 0);
    EXPECT_EQ(ToInt32(row->Value("B_AnchoDescrip")), 2000);
    EXPECT_EQ(ToInt32(row->Value("AnchoTitulo")), 1800);
    EXPECT_EQ(row->Value("Titulo").ToText(), "Email");
    EXPECT_EQ(ToInt32(row->Value("Alineacion")), 0);
    EXPECT_EQ(row->Value("Estilo").ToText(), "NORMAL");
    EXPECT_EQ(row->Value("FormaGenerar").ToText(), "DIGITAR");
    EXPECT_EQ(row->Value("Tabla").ToText(), "clientes");
    EXPECT_EQ(row->Value("Campo").ToText(), "Email");
    EXPECT_EQ(row->Value("Tipo").ToText(), "TextoSL");
    EXPECT_EQ(row->Value("Origen").ToText(), "Index");
    EXPECT_EQ(row->Value("IdForm").ToText(), "CLIENTES");

    // A second run finds everything in line: no change (a kept Nit is asked about again).
    if (c.button >= 2 || c.button < 0) dialogs->CloseMsgWindow();
    const std::vector<std::string> before = AllRows();
    const auto fieldsBefore = Fields(*f->SeccionM()->Campos());
    ASSERT_TRUE(f->ArreglarIndexC(Customers()));
    EXPECT_EQ(AllRows(), before);
    EXPECT_EQ(Fields(*f->SeccionM()->Campos()), fieldsBefore);
    EXPECT_EQ(dialogs->msgWindows.size(), c.button == 0 || c.button == 1 ? 2u : 3u);
    if (dialogs->msgWindows.size() == 3u) {
      EXPECT_EQ(dialogs->msgWindows[2].pressed, -1);
    }
  }
}

TEST_P(CatalogueCare, AnExistingRowKeepsTheColumnsTheRepairDoesNotSet) {
  cn->Execute("ALTER TABLE clientes ADD COLUMN Email VARCHAR(60)");
  auto f = Load("CLIENTES");
  // Written by someone else after the form was loaded, under the key the repair would use.
  cn->Execute(
      "INSERT INTO campos (LlaveComb, IdForm, IndexC, NomCampo, Titulo, Tipo, B_SQL, "
      "ValorPredeterminado, Formula, IdxST, EtiquetaST, MensajeBE) VALUES ('CLIENTES-Email', "
      "'CLIENTES', 42, 'Correo', 'Correo', 'TEXTO', 'SELECT Email FROM clientes', 'x@y.z', "
      "'{Nombre}', 4, 'Correos', 'Escriba el correo')");
  ASSERT_TRUE(f->ArreglarIndexC(Customers()));
  auto row = Open("SELECT * FROM campos WHERE LlaveComb = 'CLIENTES-Email'");
  ASSERT_EQ(row->RecordCount(), 1);
  EXPECT_EQ(row->Value("NomCampo").ToText(), "Email");
  EXPECT_EQ(ToInt32(row->Value("IndexC")), 10);
  EXPECT_EQ(row->Value("Titulo").ToText(), "Email");
  EXPECT_EQ(ToInt32(row->Value("AnchoTitulo")), 1800);
  EXPECT_EQ(row->Value("B_SQL").ToText(), "SELECT Email FROM clientes");
  EXPECT_EQ(row->Value("ValorPredeterminado").ToText(), "x@y.z");
  EXPECT_EQ(row->Value("Formula").ToText(), "{Nombre}");
  EXPECT_EQ(ToInt32(row->Value("IdxST")), 4);
  EXPECT_EQ(row->Value("EtiquetaST").ToText(), "Correos");
  EXPECT_EQ(row->Value("MensajeBE").ToText(), "Escriba el correo");
  EXPECT_EQ(Fields(*f->SeccionM()->Campos()).at("CLIENTES-Email"), "Email@10");
}

TEST_P(CatalogueCare, AStatementThatChangesNoRowLeavesTheField) {
  ChangeCustomers();
  auto f = Load("CLIENTES");
  // Rows gone behind the form's back: the re-index of Notas and the rename of Nit change no row.
  cn->Execute("DELETE FROM campos WHERE LlaveComb IN ('CLIENTES-Notas', 'CLIENTES-Nit')");
  dialogs->PressButton(0).PressButton(2);  // Nit: change; Cupo: cancel
  ASSERT_TRUE(f->ArreglarIndexC(Customers()));
  const auto fields = Fields(*f->SeccionM()->Campos());
  EXPECT_EQ(fields.at("CLIENTES-Notas"), "Notas@9");
  EXPECT_EQ(fields.at("CLIENTES-Nit"), "Nit@3");
  // The rename did not happen, so NIF is a column no field covers.
  EXPECT_EQ(fields.at("CLIENTES-NIF"), "NIF@3");
  EXPECT_EQ(Rows("CLIENTES").count("CLIENTES-Nit"), 0u);
}

TEST_P(CatalogueCare, AFailureRollsEverythingBack) {
  ChangeCustomers();
  auto f = Load("CLIENTES");
  // A field keyed as the new column's row would be, under a name no column has, beyond the last
  // column: the new row's key is taken in the collection.
  auto stray = std::make_shared<cCampo>();
  stray->ID("CLIENTES-Email");
  stray->Nombre = "Correo";
  stray->Index = 20;
  f->SeccionM()->Campos()->Add(stray, "CLIENTES-Email");
  const std::vector<std::string> before = AllRows();
  const auto fieldsBefore = Fields(*f->SeccionM()->Campos());
  dialogs->PressButton(0).PressButton(1).PressButton(1);  // Nit: change; Cupo: delete; Correo: cancel
  EXPECT_EQ(FailureOf([&] { f->ArreglarIndexC(Customers()); }), 457);
  EXPECT_EQ(AllRows(), before);
  EXPECT_EQ(Fields(*f->SeccionM()->Campos()), fieldsBefore);
  ASSERT_EQ(dialogs->msgWindows.size(), 3u);
  EXPECT_EQ(dialogs->msgWindows[2].captions,
            (std::vector<std::string>{"Eliminarlo", " Cancelar"}));
  EXPECT_EQ(dialogs->msgWindows[2].defaultButton, 1);
  EXPECT_EQ(dialogs->msgWindows[2].cancelButton, 1);
}

TEST_P(CatalogueCare, DetailSectionAndTheLoadByCode) {
  // CargarRes finds the invoice's lines on every backend (the table is formularios).
  auto f = std::make_shared<cFormulario>();
  f->CN = cn;
  f->Origen = OrigenCfg::CfgRES;
  ASSERT_TRUE(f->CargarRes("facturas", "ignored.txt"));
  EXPECT_TRUE(dialogs->messageBoxes.empty());
  EXPECT_EQ(f->Origen, OrigenCfg::CfgRES);  // not set by CargarRes
  EXPECT_EQ(f->CodForm, "FACTURAS");        // the row's own spelling
  EXPECT_EQ(f->SeccionM()->Campos()->Count(), 12);
  EXPECT_TRUE(f->SeccionM()->PermitirADD);  // the master's rights are read
  EXPECT_EQ(f->SeccionM()->IdxLlaveUnica, 0);
  EXPECT_EQ(f->SeccionD()->CodForm, "FACTURASDET");
  EXPECT_EQ(f->SeccionD()->Campos()->Count(), 7);
  EXPECT_TRUE(f->SeccionD()->PermitirEDIT);
  // The subtotals are the master's own fields with an IdxST: FACTURAS has none.
  EXPECT_FALSE(f->TieneST);

  // The repair of the detail section, loaded from the catalogue.
  auto g = Load("FACTURAS");
  cn->Execute("ALTER TABLE facturas_lineas ADD COLUMN Descuento DECIMAL(19,4)");
  ASSERT_TRUE(g->ArreglarIndexC(Open("SELECT * FROM facturas_lineas WHERE 1 = 0"), 2));
  const auto rows = Rows("FACTURASDET");
  EXPECT_EQ(rows.at("FACTURASDET-Descuento"), "Descuento@7");
  EXPECT_EQ(Fields(*g->SeccionD()->Campos()).at("FACTURASDET-Descuento"), "Descuento@7");
  auto row = Open("SELECT Tipo, Tabla FROM campos WHERE LlaveComb = 'FACTURASDET-Descuento'");
  EXPECT_EQ(row->Value("Tipo").ToText(), "Numero");
  EXPECT_EQ(row->Value("Tabla").ToText(), "facturas_lineas");
  EXPECT_EQ(Rows("FACTURAS").size(), 12u);  // the master's rows are untouched
}

LUM_BACKEND_SUITE(CatalogueCare);

}  // namespace
}  // namespace lum::test
