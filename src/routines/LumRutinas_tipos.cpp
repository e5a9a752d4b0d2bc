// LumRutinas: type words, column types, recordset copies and the year/month/day date text.
#include <cmath>
#include <string>

#include "lumapp/base/Convert.h"
#include "lumapp/base/Text.h"
#include "lumapp/base/TypeWords.h"
#include "lumapp/contracts/Stream.h"
#include "lumapp/routines/LumRutinas.h"

namespace lum {

cTipoD LumRutinas::MyTipo(const std::string& TypeString) {
  const std::string name = Upper(TypeString);
  if (const TypeWord* word = FindTypeWord(name)) {
    switch (word->kind) {
      case TextKind::Text:
        return word->multiline ? cTipoD::TextoML : cTipoD::TextoSL;
      case TextKind::Number:
        return cTipoD::Numero;
      case TextKind::Date:
      case TextKind::Time:
      case TextKind::DateTime:
        return cTipoD::Fecha;  // the time words name Fecha too
      case TextKind::Boolean:
        return cTipoD::Logico;
    }
  }
  // The kind numbers match by value, so " 6 " or "6.0" name Logico.
  if (IsNumber(name)) {
    const double n = ParseNumber(name);
    if (n == 1) return cTipoD::TextoML;
    if (n == 2) return cTipoD::Numero;
    if (n == 3 || n == 4 || n == 5) return cTipoD::Fecha;
    if (n == 6) return cTipoD::Logico;
  }
  return cTipoD::TextoSL;
}

std::string LumRutinas::TipoAdoToLum(const Field& Fld) {
  if (Fld.Type() == adEmpty || IsNumericType(Fld.Type())) return "Numero";
  switch (Fld.Type()) {
    case adDate:
    case adDBDate:
      return "Fecha";
    case adBoolean:
      return "Logico";
    case adDBTime:
      return "Hora";
    case adDBTimeStamp:
      return "FechaHora";
    default:
      return "TextoSL";
  }
}

RecordsetPtr LumRutinas::Clone(Recordset& oRS, int LockType) {
  Stream stream;
  oRS.Save(stream, adPersistADTG);
  stream.Position(0);
  auto copy = std::make_shared<Recordset>();
  copy->LockType(LockType);
  copy->Open(stream);
  return copy;
}

std::string LumRutinas::FechaAMD(Date FechaVB) {
  const CivilDateTime c = FechaVB.Parts();
  std::string out = std::to_string(c.year);
  if (out.size() < 4) out.append(4 - out.size(), ' ');
  const auto two = [](int32_t v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
  };
  out += '/';
  out += two(c.month);
  out += '/';
  out += two(c.day);
  return out;
}

}  // namespace lum
