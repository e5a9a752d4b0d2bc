#include "lumapp/session/cParametroGral.h"

#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"

namespace lum {

bool cParametroGral::Acepta(const std::string& tipo, const Variant& value) {
  if (tipo == "NUMERO") return IsNumeric(value);
  if (tipo == "FECHA") {
    if (value.Type() == VarType::Date) return true;
    if (!value.IsText()) return false;
    try {
      ParseDate(value.Text());
      return true;
    } catch (const Failure&) {
      return false;
    }
  }
  if (tipo == "LOGICO") {
    ToBoolean(value);  // a value that does not convert fails the whole operation
    return true;
  }
  return true;
}

}  // namespace lum
