#pragma once
// Shared by the form-request tests: the small catalogue of the form tests plus the business tables
// form opening reads (comprobantes, 04_cuentas, 06cuentas), a forms recordset with every column
// the request reads, an application object, and scripted picks that record what was offered.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "forms/forms_fixture.h"
#include "lumapp/base/Date.h"
#include "lumapp/contracts/Connection.h"
#include "lumapp/routines/OrigenFilas.h"
#include "lumapp/session/cAplicacion.h"

namespace lum::test {

// The business tables in the MySQL dialect, so that both backends run them unchanged.
inline void BuildBusinessTables(Connection& cn) {
  for (const char* t : {"comprobantes", "04_cuentas", "06cuentas"})
    cn.Execute(std::string("DROP TABLE IF EXISTS `") + t + "`");
  cn.Execute(
      "CREATE TABLE comprobantes (IdComprobante VARCHAR(10) PRIMARY KEY, Descripcion "
      "VARCHAR(60), CategoriaDoc VARCHAR(20), Submodulo VARCHAR(20), FormEspecifico TINYINT(1))");
  cn.Execute(
      "INSERT INTO comprobantes VALUES ('FV', 'Factura', 'DOCVENTA', 'SALIDAS', 0), "
      "('NC', 'Nota de credito', 'DEVCLT', 'ENTRADAS', 0), "
      "('DV', 'Devolucion', 'DEVCLT', 'ENTRADAS', 1), "
      "('CE', 'Egreso', '', 'SALIDAS', 1), ('CI', 'Ingreso', '', 'ENTRADAS', 0), "
      "('XX', 'Otro', '', 'OTROS', 0), ('A\\\\', 'Con barra', '', 'SALIDAS', 0), "
      "('O''B', 'Con comilla', '', 'SALIDAS', 0)");
  for (const char* t : {"04_cuentas", "06cuentas"}) {
    cn.Execute(std::string("CREATE TABLE `") + t +
               "` (Codigo VARCHAR(20) PRIMARY KEY, Descripcion VARCHAR(80), "
               "ManejaSaldosIniciales TINYINT(1))");
  }
  cn.Execute(
      "INSERT INTO `06cuentas` VALUES ('1105', 'Caja', 1), ('1305', 'Clientes', 1), "
      "('1310', 'Otros deudores', 0), ('2205', 'Proveedores', 1), ('2210', 'Otras', 0), "
      "('4135', 'Ventas', 0)");
  cn.Execute("INSERT INTO `04_cuentas` VALUES ('11', 'Caja antigua', 1), ('22', 'Prov', 1)");
}

// Queues a pick on `dialogs`: records the first-column values offered (sorted) into `offered`
// and picks the row whose first column is `value`; an empty `value` closes the list (Escape).
inline void QueuePick(ScriptedDialogs& dialogs, std::string value,
                      std::vector<std::string>* offered = nullptr) {
  dialogs.OnPickList([value, offered](OrigenFilas& w) {
    std::vector<std::string> rows;
    int32_t found = -1;
    for (int32_t r = 0; r < w.RowCount(); ++r) {
      rows.push_back(w.Cell(r, 0).ToText());
      if (rows.back() == value) found = r;
    }
    std::sort(rows.begin(), rows.end());
    if (offered) *offered = rows;
    if (value.empty() || found < 0) {
      if (!value.empty()) ADD_FAILURE() << "the pick list does not offer " << value;
      w.KeyDown(OrigenFilas::Keys::Escape);
      return;
    }
    w.ClickRow(found);
    w.KeyDown(OrigenFilas::Keys::Return);
  });
}

class SessionTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    app = std::make_unique<cAplicacion>();  // resets version, debug switch, CN, parameters
    SessionState& s = Session();
    s.CN = cn;
    s.FormsRS = FormsRS();
    savedFecha = s.FECHAPROG;
    savedMes = s.MESABIERTO;
    savedPuesto = s.PUESTO;
    savedSucursal = s.SUCURSAL;
    BuildBusinessTables(*cn);
  }
  void TearDown() override {
    SessionState& s = Session();
    s.FECHAPROG = savedFecha;
    s.MESABIERTO = savedMes;
    s.PUESTO = savedPuesto;
    s.SUCURSAL = savedSucursal;
    app.reset();
    FormsTest::TearDown();
  }

  // An empty forms recordset with every column the request, the opening and the loaders read.
  static RecordsetPtr FormsRS() {
    auto rs = std::make_shared<Recordset>();
    for (const char* c : {"CodForm", "IdItem", "Titulo", "NombreRpt", "Usos"})
      rs->Fields().Append(c, adVarWChar, 60);
    rs->Fields().Append("FiltroUF", adVarWChar, 255);
    for (const char* c : {"DistinguirTE", "PermitirADD", "PermitirEDIT", "PermitirDELETE",
                          "PermitirADDS", "PermitirEDITS", "PermitirDELETES"})
      rs->Fields().Append(c, adBoolean);
    rs->Open();
    return rs;
  }
  // A permission row: every right granted, `filtroUF` as the allowed list.
  void Permiso(const std::string& form, const Variant& idItem, const Variant& filtroUF,
               const std::string& titulo = "Titulo del permiso") {
    RecordsetPtr& rs = Session().FormsRS;
    rs->AddNew();
    rs->Value("CodForm", Variant(form));
    rs->Value("IdItem", idItem);
    rs->Value("Titulo", Variant(titulo));
    rs->Value("NombreRpt", Variant("rpt_" + form));
    rs->Value("Usos", Variant(std::string("usos")));
    rs->Value("FiltroUF", filtroUF);
    rs->Value("DistinguirTE", Variant(true));
    for (const char* c : {"PermitirADD", "PermitirEDIT", "PermitirDELETE", "PermitirADDS",
                          "PermitirEDITS", "PermitirDELETES"})
      rs->Value(c, Variant(true));
    rs->Update();
  }
  // A catalogue form `code` whose master shows `objeto`, with opening filter `filtro` and one
  // field per entry of `defaults` (its ValorPredeterminado).
  void FormaCatalogo(const std::string& code, const std::string& filtro,
                     const std::vector<std::string>& defaults = {"''"}, bool detalle = false) {
    Insertar("formularios", {{"IdForm", "'" + code + "'"},
                             {"ObjetoSQL", "'v_" + code + "'"},
                             {"Tabla", "'t_" + code + "'"},
                             {"Llave", "'F0'"},
                             {"Titulo", "'Catalogo " + code + "'"},
                             {"FormPrg", "'frm" + code + "'"},
                             {"Filtro", "'" + filtro + "'"},
                             {"TieneDetalles", detalle ? "1" : "0"},
                             {"NomDet", detalle ? "'v_" + code + "DET'" : "NULL"},
                             {"NomCampoPri", detalle ? "'F0'" : "NULL"},
                             {"NomCampoSec", detalle ? "'F0'" : "NULL"}});
    for (size_t i = 0; i < defaults.size(); ++i)
      Campo(code, "F" + std::to_string(i), static_cast<int>(i),
            {{"ValorPredeterminado", defaults[i]}});
    if (detalle) {
      Insertar("formularios", {{"IdForm", "'" + code + "DET'"},
                               {"ObjetoSQL", "'v_" + code + "DET'"},
                               {"Tabla", "'t_" + code + "det'"},
                               {"Llave", "'F0'"}});
      for (size_t i = 0; i < defaults.size(); ++i)
        Campo(code + "DET", "F" + std::to_string(i), static_cast<int>(i),
              {{"ValorPredeterminado", defaults[i]}});
    }
  }
  // A definition ready for PrevForm with the given filter.
  static std::shared_ptr<cFormulario> Definicion(const std::string& filtro) {
    auto f = std::make_shared<cFormulario>();
    f->FiltroForm = filtro;
    return f;
  }
  void Pick(std::string value, std::vector<std::string>* offered = nullptr) {
    QueuePick(*dialogs, std::move(value), offered);
  }

  std::unique_ptr<cAplicacion> app;
  Date savedFecha;
  std::string savedMes;
  uint8_t savedPuesto = 0;
  int16_t savedSucursal = 0;
};

}  // namespace lum::test
