#include "lumapp/fields/cCampo.h"

#include "lumapp/base/Convert.h"
#include "lumapp/base/Text.h"

namespace lum {

void cCampo::ID(const std::string& value) {
  if (idSet_) return;
  idSet_ = true;
  id_ = value;
}

void cCampo::IndexCmp(int16_t value) {
  if (indexCmpSet_) return;
  indexCmpSet_ = true;
  indexCmp_ = value;
}

void cCampo::Posicion(const std::string& text) {
  const std::string_view trimmed = Trim(text);
  if (trimmed.empty()) return;
  PosCol = std::string(trimmed);
  const std::vector<std::string> parts = Split(trimmed, U':');
  const std::string_view fitting = Trim(parts[0]);
  Ajuste = fitting.empty() ? std::string("N") : std::string(fitting);
  if (parts.size() >= 2) Fila = RoundToByte(Val(Trim(parts[1])));
  if (parts.size() <= 2) {
    PorcentPosX = -1;
    PorcentAncho = -1;
    return;
  }
  const std::vector<std::string> pieces = Split(Trim(parts[2]), U'-');
  PorcentPosX = ToSingle(Variant(Val(Trim(pieces[0]))));
  if (pieces.size() >= 2) PorcentAncho = ToSingle(Variant(Val(Trim(pieces[1]))));
}

std::string SeparadorDeTipo(const std::string& upperName) {
  if (upperName == "TEXTO" || upperName == "TEXTOSL" || upperName == "TEXTOML" ||
      upperName == "FECHA" || upperName == "HORA" || upperName == "FECHAHORA")
    return "'";
  return {};
}

void cCampo::Tipo(const std::string& name) {
  vTipo = Upper(name);
  SepTD = SeparadorDeTipo(vTipo);
}

void cCampo::Inicializar() {
  valorAnterior_ = Variant(ValorPred);
  FueModificado = false;
}

}  // namespace lum
