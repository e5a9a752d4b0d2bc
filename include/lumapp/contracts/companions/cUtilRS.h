#pragma once
// cUtilRS: small recordset helpers.
#include <cstdint>
#include <string_view>

#include "lumapp/base/Object.h"
#include "lumapp/contracts/Recordset.h"

namespace lum {

class LUM_API cUtilRS : public Object {
 public:
  // True when `rs` has a column named `Columna` (letter case ignored); False for none.
  bool ExisteCampo(const RecordsetPtr& rs, std::string_view Columna) const;

  // An independent recordset with the columns and the visible rows of `rs`: later changes to
  // either do not show in the other. `SoloEstructura` True copies the columns only (empty and
  // writable in memory). `TipoBloqueo` is the lock type of the copy (-1: unspecified). The copy
  // is open on its first row; `rs` keeps its position. None gives none; a closed `rs` fails with
  // 3704.
  RecordsetPtr Copiar(const RecordsetPtr& rs, bool SoloEstructura = false,
                      int TipoBloqueo = adLockUnspecified) const;
};

}  // namespace lum
