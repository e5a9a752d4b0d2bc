// cAplicacion::AddForm and RemoveForm: the form request and the registry of loaded definitions.
#include "base/null_default.h"
#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/contracts/CriteriaLiterals.h"
#include "lumapp/forms/cFormulario.h"
#include "lumapp/routines/Dialogs.h"
#include "lumapp/routines/Trap.h"
#include "lumapp/session/cAplicacion.h"
#include "lumapp/state/SessionState.h"

namespace lum {

namespace {

void Aviso(const char* texto) {
  CurrentDialogs().MessageBox(texto, MsgBoxButtons::OK, MsgBoxIcon::None, "");
}

// A text column of the FormsRS row; Null reads as empty.
std::string Texto(const Recordset& rs, const char* columna) { return TextOr(rs.Value(columna)); }

}  // namespace

Collection<std::shared_ptr<cFormulario>>& cAplicacion::FormsCargados() {
  if (!formsCargados_) formsCargados_ = std::make_unique<Collection<cFormularioPtr>>();
  return *formsCargados_;
}

cFormularioPtr cAplicacion::AddForm() {
  std::string idItem = "-1";
  return AddForm(idItem);
}
cFormularioPtr cAplicacion::AddForm(std::string& IdItem) {
  std::string formPrg;
  return AddForm(IdItem, formPrg);
}
cFormularioPtr cAplicacion::AddForm(std::string& IdItem, std::string& FormPrg) {
  std::string codigo;
  return AddForm(IdItem, FormPrg, codigo);
}

cFormularioPtr cAplicacion::AddForm(std::string& IdItem, std::string& FormPrg,
                                    std::string& CodigoForm) {
  SessionState& s = Session();
  Trap trap = Trap::TwoWay(!s.ModoDepuracion);
  const auto Fin = [&]() -> cFormularioPtr {
    FormLoad = nullptr;
    return nullptr;
  };

  // Permission check against the forms the user may open.
  const RecordsetPtr& rs = s.FormsRS;
  if (trap.Test([&] { return !rs || rs->RecordCount() <= 0; })) {
    Aviso("Usted no tiene ningun permiso asignado en el Sistema");
    return Fin();
  }
  if (trap.Left()) return Fin();
  trap([&] { rs->MoveFirst(); });
  if (!CodigoForm.empty()) {
    trap([&] { rs->Find("CodForm = " + CriteriaText(CodigoForm), 0, adSearchForward); });
    if (trap.Test([&] { return rs->Bof() || rs->Eof(); })) {
      Aviso("No tiene permisos para usar este Formulario");
      return Fin();
    }
    // A Null item leaves the caller's (the definition then gets "-1").
    trap([&] { IdItem = TextOr(rs->Value("IdItem"), IdItem); });
  } else {
    trap([&] { rs->Find("IdItem = " + CriteriaText(IdItem), 0, adSearchForward); });
  }
  if (trap.Test([&] { return rs->Bof() || rs->Eof() || IdItem.empty(); })) {
    Aviso("Hay un error en la Asignacion de sus permisos");
    return Fin();
  }
  trap([&] { CodigoForm = ToText(rs->Value("CodForm")); });
  if (trap.Left()) return Fin();

  // Registry look-up: the registry's keys ignore letter case, and so does the look-up.
  cFormularioPtr frm;
  trap([&] {
    if (FormsCargados().Exists(CodigoForm)) frm = FormsCargados().Item(std::string_view(CodigoForm));
  });
  if (frm) FormLoad = frm;

  bool cancel = false;
  trap([&] { Observador().VerificarConexion(cancel); });
  if (cancel || trap.Left()) return Fin();

  bool cancelar = false;
  // The library's own opening, or the host's for a definition with its own parameter text.
  const auto Abrir = [&] {
    trap([&] {
      if (Trim(frm->StrParametros).empty()) {
        PrevForm(frm, cancelar);
      } else {
        Observador().FormPrev(frm, cancelar);
      }
    });
  };

  if (frm) {
    trap([&] {
      frm->SeccionM()->SqlForm.clear();
      if (frm->SeccionM()->TieneSub) frm->SeccionD()->SqlForm.clear();
    });
    Abrir();
    if (cancelar || trap.Left() || !frm) return Fin();
    if (FormPrg.empty()) FormPrg = frm->FormPrg;
    return frm;
  }

  if (CodigoForm.empty()) return nullptr;
  frm = std::make_shared<cFormulario>();
  bool distinguir = false;
  std::string usos, cargar = CodigoForm;
  trap([&] { frm->CN = s.CN; });
  trap([&] { frm->ID(CodigoForm); });
  trap([&] { frm->NombreRpt = Texto(*rs, "NombreRpt"); });
  trap([&] { distinguir = BooleanOr(rs->Value("DistinguirTE")); });
  trap([&] { usos = Texto(*rs, "Usos"); });
  if (trap.Left()) return Fin();

  trap([&] { Observador().BuscarConf(cargar, FileName, distinguir, usos, cancel); });
  if (cancel || trap.Left()) return Fin();
  CodigoForm = cargar;

  // A definition that did not load is never registered nor handed out.
  bool cargada = false;
  trap([&] { cargada = frm->CargarConf(cargar, FileName); });
  if (!cargada || trap.Left()) return Fin();

  trap([&] { frm->Titulo = Texto(*rs, "Titulo"); });
  frm->DistinguirTE = distinguir;
  trap([&] { FormsCargados().Add(frm, frm->ID()); });
  if (trap.Left()) return Fin();

  Abrir();
  if (cancelar || trap.Left() || !frm) return Fin();

  FormLoad = frm;
  trap([&] { frm->IdItem = TextOr(rs->Value("IdItem"), "-1"); });
  if (FormPrg.empty()) FormPrg = frm->FormPrg;
  return frm;
}

void cAplicacion::RemoveForm(const std::string& CodigoForm) {
  Collection<cFormularioPtr>& registro = FormsCargados();
  const std::string buscado = Upper(CodigoForm);
  for (int32_t i = 1; i <= registro.Count(); ++i) {
    if (Upper(registro.Item(i)->CodForm) == buscado) {
      registro.Remove(i);
      return;
    }
  }
}

}  // namespace lum
