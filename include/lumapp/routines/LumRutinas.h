#pragma once
// LumRutinas: the library's public utility class (type words, dates, recordset copies, the
// message window, the SQL viewer, the free recordset and the pick list).
#include <cstdint>
#include <memory>
#include <string>

#include "lumapp/base/Object.h"
#include "lumapp/base/Variant.h"
#include "lumapp/contracts/Recordset.h"
#include "lumapp/routines/LumTipos.h"

namespace lum {

class LUM_API LumRutinas : public Object {
 public:
  // Error members: the host's to fill; no operation of the library writes them.
  std::string ErrorDescripcion;
  std::string ErrorSQL;
  int32_t ErrorId = 0;

  // Clears the three error members; with ClearVB also the current failure record.
  void ErrorClear(bool ClearVB = false);

  // The message window: returns the 0-based index of the pressed button, IdxEscape when closed.
  // AnchoBoton 0 means 1500 twips. FormCall is the owner window (none when null).
  uint8_t MsgMio(const std::string& MsgTitulo, const std::string& MsgDescripcion,
                 const Variant& MsgOpciones, uint8_t IdxEnter, uint8_t IdxEscape,
                 int16_t AnchoBoton = 0, const ObjectPtr& FormCall = nullptr,
                 int32_t ContextoAyuda = 0, const std::string& Sentencia = "");

  // Shows an SQL text; returns when the user closes the window.
  void VerSQL(const std::string& Sentencia);

  // --- type words, dates and copies (LumRutinas_tipos.cpp)
  cTipoD MyTipo(const std::string& TypeString);
  std::string TipoAdoToLum(const Field& Fld);
  RecordsetPtr Clone(Recordset& oRS, int LockType = adLockUnspecified);
  std::string FechaAMD(Date FechaVB);

  // --- the free recordset and the pick list (LumRutinas_listas.cpp)
  // An in-memory recordset from a column definition ("name TYPE; ...") and rows ("v,v; v,v").
  // An empty Definicion takes "Campo1 TEXTO; Campo2 Texto"; the overload taking a writable
  // Definicion writes that text back.
  RecordsetPtr RsFree(const std::string& Definicion, const std::string& datos);
  RecordsetPtr RsFree(std::string& Definicion, const std::string& datos);
  // The optional by-reference arguments are written back; see the overloads' callers.
  bool Escoger(const std::string& fAncCol, const std::string& fParIni, int32_t fColDep,
               Variant& fValDev, const std::string& fSQL, std::string& Descripcion,
               std::string& Registro, int32_t& NumReg, const std::string& TipoRS = "BOUND",
               const std::string& DefRS = "", const std::string& DefDatos = "");
  bool Escoger(const std::string& fAncCol, const std::string& fParIni, int32_t fColDep,
               Variant& fValDev, const std::string& fSQL);
};

}  // namespace lum
