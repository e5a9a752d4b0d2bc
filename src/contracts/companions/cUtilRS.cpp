#include "lumapp/contracts/companions/cUtilRS.h"

#include "lumapp/base/Failure.h"
#include "lumapp/contracts/Stream.h"

namespace lum {

bool cUtilRS::ExisteCampo(const RecordsetPtr& rs, std::string_view Columna) const {
  if (!rs) return false;
  return rs->Fields().Exists(Columna);
}

RecordsetPtr cUtilRS::Copiar(const RecordsetPtr& rs, bool SoloEstructura, int TipoBloqueo) const {
  if (!rs) return nullptr;
  if (rs->State() == adStateClosed) Raise(err::ObjectClosed, "The recordset to copy is closed");
  auto copy = std::make_shared<Recordset>();
  if (TipoBloqueo != adLockUnspecified) copy->LockType(TipoBloqueo);
  if (SoloEstructura) {
    for (const Field& f : rs->Fields())
      copy->Fields().Append(f.Name(), f.Type(), f.DefinedSize(), f.Attributes());
    copy->Open();
    return copy;
  }
  // The persisted form carries the column definitions exactly (sizes, precision, scale) and only
  // the visible rows, which is what an independent copy must hold.
  Stream stream;
  rs->Save(stream);
  stream.Position(0);
  copy->Open(stream);
  return copy;
}

}  // namespace lum
