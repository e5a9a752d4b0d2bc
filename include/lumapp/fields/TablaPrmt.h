#pragma once
// TablaPrmt: one database table of a section that holds a key field: its key field, the delimiter
// of its key values, the current key value and whether a record is being added or edited there.
// Only TablasPrmt::Add creates entries.
#include <memory>
#include <string>

#include "lumapp/base/Object.h"
#include "lumapp/base/Variant.h"

namespace lum {

class LUM_API TablaPrmt : public Object {
 public:
  std::string Key;
  bool EsNuevo = false;
  bool Editado = false;
  std::string CampoLlave;
  std::string SepLlave;
  Variant ValorLlave = Null;

 private:
  friend class TablasPrmt;
  TablaPrmt() = default;
};

using TablaPrmtPtr = std::shared_ptr<TablaPrmt>;

}  // namespace lum
