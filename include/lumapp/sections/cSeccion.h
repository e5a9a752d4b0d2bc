#pragma once
// cSeccion: one section of a form definition (master, detail or items): the database object it
// shows, the tables it writes and by which key, its sub-form link, its first view, the user's
// rights on it and its fields.
//
// Cargar fills it from a row of the formularios catalogue table, CargarRes from one section of
// configuration text; the form loaders then add the fields and the rights. Neither loader traps:
// a failure (a column the row lacks, a value out of range) goes to the calling form loader. An
// incomplete sub-form link is shown as a notice (OK, no title) and switches the sub-form off.
//
// ID is write-once and sets Nivel with its first value.
#include <cstdint>
#include <memory>
#include <string>

#include "lumapp/base/Export.h"
#include "lumapp/base/Object.h"
#include "lumapp/base/Variant.h"
#include "lumapp/contracts/Recordset.h"
#include "lumapp/contracts/companions/cConfigSeccion.h"
#include "lumapp/contracts/companions/cParametros.h"
#include "lumapp/fields/cCampos.h"
#include "lumapp/routines/LumTipos.h"

namespace lum {

class LUM_API cSeccion : public Object {
 public:
  cSeccion();
  ~cSeccion() override;

  uint8_t Nivel = 0;
  float AltoSeccion1 = 0;  // kept for the host
  std::string CodForm;
  std::string Titulo;
  std::string SqlForm;  // set by the form request
  std::string ObjetoSQL;
  std::string TipoSQL;
  std::string SQL;
  std::string ModoRefresh;
  std::string SepPar;
  std::string TablaPri;  // lower-cased
  std::string TablaSec;  // lower-cased; empty when there is none
  std::string LlaveUnica;
  std::string Llave1;
  std::string Llave2;
  std::string SepLlave;  // the delimiter of the key value in SQL (set by the form loaders)
  bool TieneSub = false;
  std::string ObjetoSqlSub;
  uint8_t IdxLlaveUnica = 0;
  uint8_t IndexST = 0;
  uint8_t PrimerEnfoque = 0;
  uint8_t MostrarHasta = 0;
  cVista VistaPred = cVista::VistaForm;
  std::string ClavePadre;
  std::string ClaveHija;
  int32_t ContextoAyuda = 0;
  std::string VistaLst;
  std::string VistaVal;
  std::string VistaEst;
  std::string VistaAux;
  bool ControlPV = false;
  bool ControlCxC = false;
  bool ControlExis = false;
  bool PermitirCN = false;
  Variant ValorLlaveUnica;  // key value of the current record; set by the host
  Variant ValorRelacion;    // value of the link to the parent record; kept for the host
  bool PermitirADD = false;
  bool PermitirEDIT = false;
  bool PermitirDELETE = false;

  // Write-once: the first assignment sets ID and Nivel.
  uint8_t ID() const { return id_; }
  void ID(uint8_t value);

  // The field collection, created on first use.
  const cCamposPtr& Campos();
  void Campos(cCamposPtr campos) { campos_ = std::move(campos); }

  // The section's parameters: an empty set at creation, replaced by StrToParam.
  const cParametrosPtr& Parametros() const { return parametros_; }

  // Loads from the first row of a recordset over formularios; nothing happens for none or no rows.
  void Cargar(const RecordsetPtr& rs);
  void Cargar(Recordset& rs);
  // Loads from one configuration section; nothing happens for none or a section without entries.
  void CargarRes(const std::shared_ptr<cConfigSeccion>& ccf);
  void CargarRes(const cConfigSeccion& ccf);
  // Rebuilds Parametros from "name=value, name, ..." (values upper-cased).
  void StrToParam(const std::string& DefPar);

 private:
  void Tablas(const std::string& tabla);
  void CompletarLlaves();
  void EnlaceRoto(const char* mensaje);

  uint8_t id_ = 0;
  bool idSet_ = false;
  cCamposPtr campos_;
  cParametrosPtr parametros_;
};

using cSeccionPtr = std::shared_ptr<cSeccion>;

}  // namespace lum
