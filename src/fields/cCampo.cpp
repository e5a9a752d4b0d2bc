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

namespace {
// The piece of `text` before the first `sep` (all of it when there is none); `rest` gets what
// follows the separator, and `more` whether there was one.
std::string_view Cut(std::string_view text, char sep, std::string_view& rest, bool& more) {
  const size_t at = text.find(sep);
  more = at != std::string_view::npos;
  rest = more ? text.substr(at + 1) : std::string_view();
  return text.substr(0, at);
}
}  // namespace

void cCampo::Posicion(const std::string& text) {
  const std::string_view trimmed = Trim(text);
  if (trimmed.empty()) return;
  PosCol = std::string(trimmed);
  std::string_view rest;
  bool more = false;
  const std::string_view fitting = Trim(Cut(trimmed, ':', rest, more));
  Ajuste = fitting.empty() ? std::string("N") : std::string(fitting);
  if (!more) {  // no row part: Fila keeps its value
    PorcentPosX = -1;
    PorcentAncho = -1;
    return;
  }
  const std::string_view row = Cut(rest, ':', rest, more);
  Fila = RoundToByte(Val(Trim(row)));
  if (!more) {
    PorcentPosX = -1;
    PorcentAncho = -1;
    return;
  }
  // Parts after the third and pieces after the second are ignored.
  const std::string_view place = Trim(Cut(rest, ':', rest, more));
  std::string_view width;
  const std::string_view x = Cut(place, '-', width, more);
  PorcentPosX = ToSingle(Variant(Val(Trim(x))));
  if (more) PorcentAncho = ToSingle(Variant(Val(Trim(Cut(width, '-', rest, more)))));
}

std::string SeparadorDeTipo(const std::string& upperName) {
  const std::string_view n = upperName;
  bool quoted = false;
  switch (n.size()) {  // the names by length, so that most names are told by one comparison
    case 4: quoted = n == "HORA"; break;
    case 5: quoted = n == "TEXTO" || n == "FECHA"; break;
    case 7: quoted = n == "TEXTOSL" || n == "TEXTOML"; break;
    case 9: quoted = n == "FECHAHORA"; break;
    default: break;
  }
  return quoted ? "'" : std::string();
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
