#pragma once
// cUtilRS: small recordset helpers.
#include <cstdint>
#include <string_view>

#include "lumapp/base/Object.h"
#include "lumapp/contracts/Recordset.h"

namespace lum {

class cUtilRS : public Object {
 public:
  // True when `rs` has a column named `Columna` (letter case ignored); False for none.
  bool ExisteCampo(const RecordsetPtr& rs, std::string_view Columna) const;

  // An independent recordset with the visible rows of `rs` and its columns: later changes to
  // either do not show in the other. `SoloEstructura` True copies the columns only; `MaxFilas`
  // >= 0 copies at most that many rows (-1: all). The copy is open, writable in memory and on
  // its first row; `rs` keeps its position. None gives none; a closed `rs` fails with 3704.
  RecordsetPtr Copiar(const RecordsetPtr& rs, bool SoloEstructura = false,
                      int32_t MaxFilas = -1) const;
};

}  // namespace lum
