#include "lumapp/session/cParametroGral.h"

#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/TypeWords.h"

namespace lum {

bool cParametroGral::Acepta(const std::string& tipo, const Variant& value) {
  switch (TypeWordKind(tipo)) {
    case TextKind::Number:
      return IsNumeric(value);
    case TextKind::Date: {
      if (value.Type() == VarType::Date) return true;
      if (!value.IsText()) return false;
      try {
        ParseDate(value.Text());
        return true;
      } catch (const Failure&) {
        return false;
      }
    }
    case TextKind::Boolean:
      ToBoolean(value);  // a value that does not convert fails the whole operation
      return true;
    case TextKind::Text:
    case TextKind::Time:  // the time words are not checked
    case TextKind::DateTime:
      break;
  }
  return true;
}

}  // namespace lum
