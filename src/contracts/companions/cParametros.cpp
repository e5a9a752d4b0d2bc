#include "lumapp/contracts/companions/cParametros.h"

#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"

namespace lum {

cParametroPtr cParametros::Add(const std::string& Nombre, const std::string& Tipo,
                               const std::string& Descripcion, const Variant& ValorPredeterminado,
                               const std::string& Tabla, const Variant& Valor, bool TieneValor,
                               const std::string& PalabraClave, const std::string& Formato) {
  auto p = std::make_shared<cParametro>(Nombre, Tipo, Descripcion, ValorPredeterminado, Tabla,
                                        Valor, TieneValor, PalabraClave, Formato);
  items_.push_back(p);
  return p;
}

const cParametroPtr& cParametros::Item(int32_t Index) const {
  if (Index < 1 || Index > Count()) Raise(err::SubscriptOutOfRange);
  return items_[static_cast<size_t>(Index - 1)];
}

cParametroPtr cParametros::Buscar(std::string_view Nombre) const {
  for (const auto& p : items_)
    if (EqualsNoCase(p->Nombre, Nombre)) return p;
  return nullptr;
}

std::string cParametros::Texto() const {
  std::string out;
  for (const auto& p : items_) {
    if (!out.empty()) out += ", ";
    out += p->Nombre;
    if (p->TieneValor) {
      out += '=';
      // An object has no text form; it is written as nothing rather than failing.
      if (!p->Valor.IsObject()) out += p->Valor.ToText();
    }
  }
  return out;
}

}  // namespace lum
