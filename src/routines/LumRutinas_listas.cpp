// LumRutinas: the free recordset built from text and the pick list.
#include <memory>
#include <string>
#include <vector>

#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/base/TypeWords.h"
#include "lumapp/contracts/SqlLiterals.h"
#include "lumapp/routines/Dialogs.h"
#include "lumapp/routines/LumRutinas.h"
#include "lumapp/routines/OrigenFilas.h"
#include "lumapp/routines/Trap.h"
#include "lumapp/state/SessionState.h"

namespace lum {

namespace {

const char* const kDefaultDefinition = "Campo1 TEXTO; Campo2 Texto";

// The column type of a type word; the words are recognised in capitals only.
void AppendColumn(Recordset& rs, const std::string& name, const std::string& word) {
  switch (TypeWordKind(word)) {
    case TextKind::Number:
      return rs.Fields().Append(name, adDouble);
    case TextKind::Boolean:
      return rs.Fields().Append(name, adBoolean);
    case TextKind::Date:
      return rs.Fields().Append(name, adDate);
    case TextKind::Time:
      return rs.Fields().Append(name, adDBTime);
    case TextKind::DateTime:
      return rs.Fields().Append(name, adDBTimeStamp);
    case TextKind::Text:
      break;
  }
  rs.Fields().Append(name, adVarChar, 100);
}

// Cuts a text at a separator the way the builder needs: a text with nothing in it has no parts,
// and the builder cannot take its first part.
std::vector<std::string> Parts(std::string_view text, char32_t sep) {
  if (text.empty()) Raise(err::SubscriptOutOfRange);
  return Split(text, sep);
}

}  // namespace

RecordsetPtr LumRutinas::RsFree(std::string& Definicion, const std::string& datos) {
  if (Definicion.empty()) Definicion = kDefaultDefinition;
  return RsFree(static_cast<const std::string&>(Definicion), datos);
}

RecordsetPtr LumRutinas::RsFree(const std::string& Definicion, const std::string& datos) {
  const std::string definition = Definicion.empty() ? kDefaultDefinition : Definicion;
  auto rs = std::make_shared<Recordset>();
  for (const std::string& piece : Split(definition, U';')) {
    if (piece.empty()) continue;
    std::vector<std::string> parts = Parts(Trim(piece), U' ');
    if (parts.size() < 2) continue;  // a name without a type word
    AppendColumn(*rs, parts[0], parts[1]);
  }
  rs->CursorType(adOpenStatic);
  rs->LockType(adLockOptimistic);
  rs->Open();

  if (!Trim(datos).empty()) {
    for (const std::string& rowPiece : Split(datos, U';')) {
      std::vector<std::string> values = Parts(Trim(rowPiece), U',');
      rs->AddNew();
      for (size_t k = 0; k < values.size(); ++k) {
        rs->Fields().Item(static_cast<int32_t>(k)).Value(Variant(values[k]));
      }
      rs->Update();
    }
  }
  if (rs->RecordCount() > 0) rs->MoveFirst();
  return rs;
}

bool LumRutinas::Escoger(const std::string& fAncCol, const std::string& fParIni, int32_t fColDep,
                         Variant& fValDev, const std::string& fSQL, std::string& Descripcion,
                         std::string& Registro, int32_t& NumReg, const std::string& TipoRS,
                         const std::string& DefRS, const std::string& DefDatos) {
  // Outside debug mode every failing step is skipped and the next one runs.
  Trap trap = Trap::Silent(!Session().ModoDepuracion);
  bool result = false;
  auto window = std::make_unique<OrigenFilas>();
  OrigenFilas& w = *window;

  trap.Steps([&] { w.AncColS = fAncCol; }, [&] { w.ParteIni = fParIni; },
             [&] { w.ColDep = RoundToByte(static_cast<double>(fColDep)); },
             [&] {
               w.ValorDev.clear();
               w.DevolvioDato = false;
             },
             [&] {
               w.datOrigen = std::make_shared<Recordset>();
               w.datOrigen->CursorLocation(adUseClient);
             });

  if (TipoRS != "UBOUND") {
    if (fSQL.empty()) return false;
    trap.Step(
        [&] { w.datOrigen->Open(LowerOutsideQuotes(fSQL), Session().CN, adOpenStatic, adLockOptimistic); });
  } else {
    trap.Step([&] { w.datOrigen = RsFree(DefRS, DefDatos); });
  }

  // A recordset that did not open counts as one without rows.
  if (trap.Test([&] { return w.datOrigen->RecordCount() == 0; })) {
    trap.Steps([&] { NumReg = 0; }, [&] { fValDev = Variant(std::string()); });
    return false;
  }
  trap.Step([&] { NumReg = w.datOrigen->RecordCount(); });
  trap.Step([&] {
    w.Load();
    if (!w.Descargado) CurrentDialogs().ShowModal(w);
  });

  if (trap.Test([&] { return w.DevolvioDato; })) {
    trap.Steps([&] { fValDev = Variant(w.ValorDev); }, [&] { result = true; },
               [&] { Registro = w.RegOF; },
               [&] { Descripcion = w.datOrigen->Fields().Item(1).Value().ToText(); });
  }

  if (!w.Descargado) {
    trap.Steps([&] { w.datOrigen->Close(); }, [&] { w.datOrigen.reset(); }, [&] { w.Unload(); });
  }
  return result;
}

bool LumRutinas::Escoger(const std::string& fAncCol, const std::string& fParIni, int32_t fColDep,
                         Variant& fValDev, const std::string& fSQL) {
  std::string descripcion, registro;
  int32_t numReg = 0;
  return Escoger(fAncCol, fParIni, fColDep, fValDev, fSQL, descripcion, registro, numReg);
}

}  // namespace lum
