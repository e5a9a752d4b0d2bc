#pragma once
// cFormulario: one form definition: its identity and general attributes, up to three sections
// (master SeccionM, detail SeccionD, items SeccionIT) with their fields, its subtotal definitions
// (ClnRsST), the SQLDEF text and the slots the host and form opening exchange values through.
//
// CargarConf loads it, from configuration text when a file name is given (CargarConfRES) and from
// the catalogue tables otherwise (CargarConfBD). The loaders trap their own failures outside debug
// mode with the three-way report (Abort ends the load with False, Retry repeats the step, Ignore
// goes on with the next one).
//
// ClnRsST always has the subtotal layout: IdxST, IndexC (32-bit), EtiquetaST (text 30),
// AnchoTitST, AnchoST (double), OperacionST (32-bit), FormatoST (text 30), SumaST, CuentaST,
// PromedioST (double). A catalogue load that finds no subtotal leaves it none.
//
// The sections and VistasDef are created on first use; ID is write-once.
#include <cstdint>
#include <memory>
#include <string>

#include "lumapp/base/Export.h"
#include "lumapp/base/Object.h"
#include "lumapp/contracts/Connection.h"
#include "lumapp/contracts/Recordset.h"
#include "lumapp/contracts/companions/cConfigSeccion.h"
#include "lumapp/contracts/companions/cParametros.h"
#include "lumapp/fields/VistasDef.h"
#include "lumapp/fields/cCampos.h"
#include "lumapp/routines/LumTipos.h"
#include "lumapp/sections/cSeccion.h"

namespace lum {

class LumRutinas;

class LUM_API cFormulario : public Object {
 public:
  cFormulario();
  ~cFormulario() override;

  bool DistinguirTE = false;
  std::string CampoWhere;
  std::string ValorWhere;
  std::string FiltroWhere;
  OrigenCfg Origen = OrigenCfg::CfgBD;
  std::string CodForm;
  std::string FormPrg;
  std::string Version;
  uint8_t Modulo = 0;
  std::string Titulo;
  std::string NombreRpt;
  std::string QueryST;
  std::string FiltroForm;
  std::string StrParametros;
  uint8_t IdComplemento = 0;
  int32_t ContextoAyuda = 0;
  std::string IdItem;
  std::string InterfaceItems;
  std::string CampoRet;
  std::string ValorRetornado;
  ModOpen ModoApertura = ModOpen::AperturaNormal;
  std::string ValorInicial;
  ConnectionPtr CN;       // the connection the catalogue loader queries
  RecordsetPtr ClnRsST;   // subtotal definitions (layout above), or none
  bool TieneST = false;
  std::shared_ptr<cConfigSeccion> SqlDef;
  std::string TAG;
  cParametrosPtr prmts;

  // Sections, created on first use.
  const cSeccionPtr& SeccionM();
  void SeccionM(cSeccionPtr s) { seccionM_ = std::move(s); }
  const cSeccionPtr& SeccionD();
  void SeccionD(cSeccionPtr s) { seccionD_ = std::move(s); }
  const cSeccionPtr& SeccionIT();
  void SeccionIT(cSeccionPtr s) { seccionIT_ = std::move(s); }

  const VistasDefPtr& VistasDef();
  void VistasDef(VistasDefPtr v) { vistasDef_ = std::move(v); }

  // Write-once registry key.
  const std::string& ID() const { return id_; }
  void ID(const std::string& value);

  // 2: the detail's fields; any other value: the master's.
  const cCamposPtr& Campos(uint8_t Seccion);

  // Loads the definition of CodigoForm: from the configuration text StrFileName when it is not
  // empty (a name of blanks counts as given), else from the catalogue. Sets Origen afterwards.
  bool CargarConf(const std::string& CodigoForm, const std::string& StrFileName = "");
  // Loads from the configuration text named StrFileName (read below the application path).
  bool CargarConfRES(const std::string& StrFileName);
  // Loads CodForm from the catalogue tables on CN, the user's rights from the session's FormsRS
  // and the subtotals through the session's data environment. False when no formularios row has
  // that code, or when the user left at a failure report or at the subtotal question.
  bool CargarConfBD();

  // An empty, open, in-memory recordset of the subtotal layout.
  static RecordsetPtr NuevoRsST();

 private:
  LumRutinas& Rutinas();

  cSeccionPtr seccionM_;
  cSeccionPtr seccionD_;
  cSeccionPtr seccionIT_;
  VistasDefPtr vistasDef_;
  std::string id_;
  bool idSet_ = false;
  std::shared_ptr<LumRutinas> rutinas_;
};

using cFormularioPtr = std::shared_ptr<cFormulario>;

}  // namespace lum
