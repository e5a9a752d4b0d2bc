// The demo catalogue (samples/catalogue.sql) in in-memory SQLite, and the configuration texts of
// the same forms (samples/forms/*.cfg): each field line builds its field without a report, and
// where the two field builders agree, text and catalogue give the same fields and subtotals.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "forms/catalogue_sample_fixture.h"
#include "lumapp/base/Text.h"
#include "lumapp/contracts/companions/cConfigSeccion.h"
#include "lumapp/contracts/companions/cLectorRecursos.h"
#include "lumapp/contracts/companions/cSeccionesTexto.h"

namespace lum::test {
namespace {

class CatalogueSampleSqlite : public CatalogueSampleTest {
 protected:
  ConnectionPtr Connect() override { return Connection::Open("sqlite::memory:"); }

  // One section of a sample text, read as the form loader reads it.
  cConfigSeccion Section(const std::string& file, const std::string& name) {
    cLectorRecursos reader;
    reader.RutaBase = SourcePath("samples/forms");
    const std::string text = reader.Texto(file);
    EXPECT_FALSE(text.empty()) << file;
    cSeccionesTexto cutter;
    cConfigSeccion s;
    s.Cargar(cutter.Seccion(text, name));
    EXPECT_TRUE(s.Omitidas().empty()) << file << " [" << name << "]";
    return s;
  }
  static std::string Key(const cConfigSeccion& s, const std::string& key) {
    const Variant v = s.Valor(key, Variant(""));
    return v.ToText();
  }

  // The fields of one section's Cmp0, Cmp1, ... lines, built under the form's code.
  std::shared_ptr<cCampos> BuildFromText(const cConfigSeccion& s, const std::string& form) {
    auto c = std::make_shared<cCampos>();
    c->IdForm(form);
    const std::string names = Key(s, "DefCmp");
    for (int n = 0;; ++n) {
      const std::string line = Key(s, "Cmp" + std::to_string(n));
      if (line.empty()) break;
      EXPECT_TRUE(c->AddCampoRes(line, names)) << "Cmp" << n;
    }
    return c;
  }

  // The form's formularios row against the keys of its configuration section and, for a master
  // form, of GENERAL.
  void ExpectSameFormRow(const std::string& file, const std::string& form,
                         const cConfigSeccion* general, const cConfigSeccion& section) {
    SCOPED_TRACE(form);
    auto rs = Open("SELECT * FROM formularios WHERE IdForm = " + SqlText(form));
    ASSERT_EQ(rs->RecordCount(), 1);
    enum Kind { Texto, Logico, Numero };
    struct K {
      const char* column;
      const cConfigSeccion* from;
      const char* key;
      Kind kind;
    } keys[] = {
        {"FormPRG", general, "FormPrg", Texto},
        {"Filtro", general, "Filtro", Texto},
        {"IdComplemento", general, "IdComplemento", Numero},
        {"IdForm", &section, "IdForm", Texto},
        {"Titulo", &section, "Titulo", Texto},
        {"ObjetoSQL", &section, "ObjetoSQL", Texto},
        {"Tipo_Obj_SQL", &section, "Tipo_Obj_SQL", Texto},
        {"Tabla", &section, "Tabla", Texto},
        {"Llave", &section, "Llave", Texto},
        {"Llave1", &section, "Llave1", Texto},
        {"Llave2", &section, "Llave2", Texto},
        {"PrimerEnfoque", &section, "PrimerEnfoque", Numero},
        {"TieneDetalles", &section, "TieneDetalles", Logico},
        {"NomDet", &section, "NomDet", Texto},
        {"NomCampoPri", &section, "NomCampoPri", Texto},
        {"NomCampoSec", &section, "NomCampoSec", Texto},
        {"VerFormPred", &section, "VerFormPred", Logico},
        {"MostrarHasta", &section, "MostrarHasta", Numero},
        {"ContextoAyuda", &section, "ContextoAyuda", Numero},
    };
    for (const auto& k : keys) {
      if (!k.from) continue;
      SCOPED_TRACE(file + " " + k.key);
      const Variant db = rs->Value(k.column);
      const std::string text = Key(*k.from, k.key);
      if (db.IsNull() || (k.kind == Texto && db.ToText().empty())) {
        EXPECT_EQ(text, "");
      } else if (k.kind == Logico) {
        EXPECT_EQ(!text.empty() && ToBoolean(Variant(text)), ToBoolean(db));
      } else if (k.kind == Numero) {
        EXPECT_EQ(text.empty() ? 0 : ToInt32(Variant(text)), ToInt32(db));
      } else {
        EXPECT_EQ(text, db.ToText());
      }
    }
  }

  // The ST lines of SUBTOTALES against the subtotal statement of the catalogue.
  void ExpectSameSubtotals(const cConfigSeccion& subtotales, const std::string& detailForm,
                           const std::string& queryST) {
    EXPECT_EQ(Key(subtotales, "QueryST"), queryST);
    cn->Execute(queryST.empty() ? "SET @StBD = 0" : "SET @StBD = -1");
    auto rs = Open(SubtotalQuery(detailForm));
    int n = 0;
    for (;; ++n) {
      const std::string raw = Key(subtotales, "ST" + std::to_string(n));
      const std::string line(Trim(raw));
      if (line.empty()) break;
      SCOPED_TRACE(line);
      ASSERT_FALSE(rs->Eof());
      std::vector<std::string> parts = Split(line, U'\u00AC');
      ASSERT_EQ(parts.size(), 7u);
      std::vector<std::string_view> p;
      for (const auto& part : parts) p.push_back(Trim(part));
      EXPECT_EQ(Val(p[0]), ToDouble(rs->Value("IdxST")));
      EXPECT_EQ(Val(p[1]), ToDouble(rs->Value("IndexC")));
      EXPECT_EQ(p[2], rs->Value("EtiquetaST").ToText());
      EXPECT_EQ(Val(p[3]), ToDouble(rs->Value("AnchoTitST")));
      EXPECT_EQ(Val(p[4]), ToDouble(rs->Value("AnchoST")));
      EXPECT_EQ(p[5].empty() ? 1.0 : Val(p[5]), ToDouble(rs->Value("OperacionST")));
      EXPECT_EQ(p[6], rs->Value("FormatoST").ToText());
      rs->MoveNext();
    }
    EXPECT_EQ(n, rs->RecordCount());
  }
};

TEST_F(CatalogueSampleSqlite, EveryTableWithItsRows) { ExpectTables(); }
TEST_F(CatalogueSampleSqlite, PermissionRowsOfTheDemoUsers) { ExpectPermissions(); }
TEST_F(CatalogueSampleSqlite, EveryCamposRowBuildsItsField) { ExpectCatalogueFields(); }
TEST_F(CatalogueSampleSqlite, InvoiceFieldDefaultsAndLookUp) { ExpectInvoiceDetails(); }
TEST_F(CatalogueSampleSqlite, SubtotalStatement) { ExpectSubtotalQueries(); }

TEST_F(CatalogueSampleSqlite, ConfigurationTextsDescribeTheCatalogueForms) {
  struct Case {
    const char* file;
    const char* form;
    const char* detail;  // the detail form's code, or ""
    const char* queryST;
  } cases[] = {
      {"FACTURAS.cfg", "FACTURAS", "FACTURASDET", ""},
      {"CLIENTES.cfg", "CLIENTES", "", ""},
      {"ASIENTOS.cfg", "ASIENTOS", "",
       "SELECT SUM(Debito) AS Debito, SUM(Credito) AS Credito FROM asientos"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.file);
    const cConfigSeccion general = Section(k.file, "GENERAL");
    const cConfigSeccion seccion1 = Section(k.file, "SECCION1");
    ExpectSameFormRow(k.file, k.form, &general, seccion1);

    auto text = BuildFromText(seccion1, k.form);
    auto catalogue = BuildFromCatalogue(k.form);
    ExpectSameFields(*text, *catalogue);
    ExpectSameFieldMap(*text, *catalogue);
    for (int32_t i = 1; i <= text->Count(); ++i)  // same keys: IdForm + "-" + NomCampo
      EXPECT_EQ(text->Item(i)->ID(), catalogue->Item(i)->ID());

    const cConfigSeccion seccion2 = Section(k.file, "SECCION2");
    const std::string detail = k.detail;
    EXPECT_EQ(seccion2.Count() > 0, !detail.empty());
    if (!detail.empty()) {
      ExpectSameFormRow(k.file, detail, nullptr, seccion2);
      // The text loader keys detail fields under the form's own code.
      auto detText = BuildFromText(seccion2, k.form);
      auto detCatalogue = BuildFromCatalogue(detail);
      ExpectSameFields(*detText, *detCatalogue);
      ExpectSameFieldMap(*detText, *detCatalogue);
      EXPECT_EQ(detText->Item(1)->ID(), std::string(k.form) + "-IdLinea");
    }
    ExpectSameSubtotals(Section(k.file, "SUBTOTALES"), detail.empty() ? k.form : detail,
                        k.queryST);
  }
  EXPECT_TRUE(dialogs->messageBoxes.empty());
  EXPECT_TRUE(dialogs->msgWindows.empty());
}

TEST_F(CatalogueSampleSqlite, InvoiceTextHasItemsAndHostSections) {
  const cConfigSeccion seccion2 = Section("FACTURAS.cfg", "SECCION2");
  EXPECT_EQ(Key(seccion2, "InterfaceItems"), "frmItemsFactura");

  const cConfigSeccion items = Section("FACTURAS.cfg", "ITEMS");
  EXPECT_EQ(Key(items, "VistaLst"), "v_productos");
  EXPECT_EQ(ToBoolean(items.Valor("ControlPV", Variant(false))), true);
  EXPECT_EQ(ToBoolean(items.Valor("ControlCxC", Variant(false))), false);
  EXPECT_EQ(ToInt32(items.Valor("IndexST", Variant(0))), 2);
  EXPECT_EQ(Key(items, "Parametros"), "Bodega=01, Lista");
  auto it = BuildFromText(items, "FACTURAS");
  ASSERT_EQ(it->Count(), 4);
  const char* names[] = {"Producto", "Descripcion", "Existencia", "Precio"};
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(it->Item(i + 1)->Nombre, names[i]);
    EXPECT_EQ(it->Item(i + 1)->Index, i);
  }
  EXPECT_EQ(it->rsg->RecordCount(), 0);  // items are shown, not saved

  // Text-only members of the invoice master: positions and messages.
  auto master = BuildFromText(Section("FACTURAS.cfg", "SECCION1"), "FACTURAS");
  const cCampoPtr cli = master->Item("FACTURAS-CodCliente");
  ASSERT_TRUE(cli);
  EXPECT_EQ(cli->Posicion(), "N:1:15-20");
  EXPECT_EQ(cli->Fila, 1);
  EXPECT_EQ(cli->PorcentPosX, 15.0f);
  EXPECT_EQ(cli->PorcentAncho, 20.0f);
  EXPECT_EQ(cli->MensajeBE, "Escoja el cliente de la lista (F4)");

  for (const char* file : {"FACTURAS.cfg", "CLIENTES.cfg", "ASIENTOS.cfg"}) {
    SCOPED_TRACE(file);
    EXPECT_FALSE(Key(Section(file, "SQLDEF"), "SqlMaestro").empty());
  }
  EXPECT_TRUE(dialogs->messageBoxes.empty());
}

}  // namespace
}  // namespace lum::test
