#pragma once
// cParametroGral: one program parameter of the host, kept in ParametrosPrg (cAplicacion) under its
// ID. The library sets ID, Index, Tipo, Formato and Valor; the other members are the host's.
//
// Tipo is a type word: "NUMERO", "FECHA" and "LOGICO" are checked when a value is assigned through
// cAplicacion (AddParametro, ParametroPrg); any other word accepts any value. ID is write-once.
#include <cstdint>
#include <memory>
#include <string>

#include "lumapp/base/Export.h"
#include "lumapp/base/Object.h"
#include "lumapp/base/Variant.h"
#include "lumapp/routines/LumTipos.h"

namespace lum {

class LUM_API cParametroGral : public Object {
 public:
  uint8_t Index = 0;
  std::string Nombre;
  std::string Titulo;
  std::string Formato;
  Variant Valor;
  std::string Tipo;
  cTipoD TipoEnum = cTipoD::TextoSL;
  int32_t TipoAdo = 0;  // an ADO data type code
  std::string ValorPred;

  // Write-once: later assignments are ignored.
  const std::string& ID() const { return id_; }
  void ID(const std::string& value) {
    if (idSet_) return;
    id_ = value;
    idSet_ = true;
  }

  // Whether `value` may be stored under the type word `tipo`: "NUMERO" takes numbers and numeric
  // text, "FECHA" dates and text that reads as a date, "LOGICO" what converts to a Boolean (other
  // values fail with type mismatch 13); other words take anything. Words compare exactly.
  static bool Acepta(const std::string& tipo, const Variant& value);

 private:
  std::string id_;
  bool idSet_ = false;
};

using cParametroGralPtr = std::shared_ptr<cParametroGral>;

}  // namespace lum
