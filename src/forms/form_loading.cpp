#include "forms/form_loading.h"

#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/contracts/CriteriaLiterals.h"
#include "lumapp/state/SessionState.h"

namespace lum::forms {

Trap TrapDeCarga() { return Trap::ThreeWay(!Session().ModoDepuracion, "", "Ocurrio el Error "); }

RecordsetPtr FilaDeDerechos(const std::string& CodForm) {
  const RecordsetPtr& forms = Session().FormsRS;
  if (!forms) Raise(err::ObjectNotSet, "The forms recordset of the session is not set");
  RecordsetPtr copia = forms->Clone(adLockUnspecified);
  if (copia->RecordCount() == 0) return nullptr;
  copia->MoveFirst();
  copia->Find("CodForm = " + CriteriaText(CodForm), 0, adSearchForward);
  return copia->Eof() ? nullptr : copia;
}

void DerechosMaestro(Trap& trap, Recordset& fila, cSeccion& s) {
  trap([&] { s.PermitirADD = ToBoolean(fila.Value("PermitirADD")); });
  trap([&] { s.PermitirEDIT = ToBoolean(fila.Value("PermitirEDIT")); });
  trap([&] { s.PermitirDELETE = ToBoolean(fila.Value("PermitirDELETE")); });
}

void DerechosDetalle(Trap& trap, Recordset* fila, cSeccion& d, const cSeccion& m) {
  if (!fila) {
    d.PermitirADD = m.PermitirADD;
    d.PermitirEDIT = m.PermitirEDIT;
    d.PermitirDELETE = m.PermitirDELETE;
    return;
  }
  trap([&] { d.PermitirADD = ToBoolean(fila->Value("PermitirADDS")); });
  trap([&] { d.PermitirEDIT = ToBoolean(fila->Value("PermitirEDITS")); });
  trap([&] { d.PermitirDELETE = ToBoolean(fila->Value("PermitirDELETES")); });
}

cEntornoDatosPtr Entorno(const ConnectionPtr& cn) {
  if (Session().EntornoDatos) return Session().EntornoDatos;
  if (!cn) Raise(err::ObjectNotSet, "The data environment of the session is not set");
  return std::make_shared<cEntornoDatos>(cn);
}

void MarcarLlave(const cCampo& cmp, cSeccion& s) {
  if (Upper(cmp.Nombre) != Upper(s.LlaveUnica)) return;
  if (cmp.Index >= 0 && cmp.Index <= 255) s.IdxLlaveUnica = static_cast<uint8_t>(cmp.Index);
  s.SepLlave = cmp.SepTD;
}

std::string Texto30(const std::string& s) { return std::string(FirstCodePoints(s, 30)); }

}  // namespace lum::forms
