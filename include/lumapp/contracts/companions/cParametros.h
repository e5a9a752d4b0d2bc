#pragma once
// cParametros: an ordered set of parameters. Names need not be unique: parameters are kept in
// adding order and addressed by 1-based position.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lumapp/base/Object.h"
#include "lumapp/base/Variant.h"
#include "lumapp/contracts/companions/cParametro.h"

namespace lum {

class LUM_API cParametros : public Object {
 public:
  // Adds a parameter at the end and returns it.
  cParametroPtr Add(const std::string& Nombre, const std::string& Tipo,
                    const std::string& Descripcion, const Variant& ValorPredeterminado,
                    const std::string& Tabla, const Variant& Valor, bool TieneValor,
                    const std::string& PalabraClave, const std::string& Formato);

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // 1-based; failure 9 (subscript out of range) outside 1..Count.
  const cParametroPtr& Item(int32_t Index) const;
  // The first parameter of that name (letter case ignored), or none.
  cParametroPtr Buscar(std::string_view Nombre) const;
  void Clear() { items_.clear(); }

  // The set as "Nombre=Valor" pieces joined by ", " (a parameter without a value gives its bare
  // name; Null and objects give nothing after "="), the list form a section's parameter text
  // uses.
  std::string Texto() const;

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<cParametroPtr> items_;
};

using cParametrosPtr = std::shared_ptr<cParametros>;

}  // namespace lum
