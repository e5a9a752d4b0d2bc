// cAplicacion: the program parameters, the session variables they set and the refresh of the
// field defaults bound to those variables.
#include <optional>

#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/forms/cFormulario.h"
#include "lumapp/routines/Dialogs.h"
#include "lumapp/session/cAplicacion.h"
#include "lumapp/session/cParametroGral.h"
#include "lumapp/state/SessionState.h"

namespace lum {

namespace {

void TipoRechazado() {
  CurrentDialogs().MessageBox("El valor del parametro no concuerda con el Tipo", MsgBoxButtons::OK,
                              MsgBoxIcon::None, "");
}

// The parameter of that name (letter case ignored, as the collection's keys), or none.
cParametroGralPtr Buscar(const ParametrosPrgCol& prg, const std::string& nombre) {
  return prg.Exists(nombre) ? prg.Item(std::string_view(nombre)) : nullptr;
}

}  // namespace

ParametrosPrgCol& cAplicacion::ParametrosPrg() const {
  SessionState& s = Session();
  if (!s.ParametrosPrg) s.ParametrosPrg = std::make_shared<ParametrosPrgCol>();
  return *s.ParametrosPrg;
}

Variant cAplicacion::ParametroPrg(const std::string& Variable) const {
  if (cParametroGralPtr p = Buscar(ParametrosPrg(), Variable)) return p->Valor;
  CurrentDialogs().MessageBox("El Parametro << " + Variable + " >> No se ha definido",
                              MsgBoxButtons::OK, MsgBoxIcon::None, "");
  return Variant();
}

void cAplicacion::ParametroPrg(const std::string& Variable, const Variant& value) {
  // The type is checked first: a refused value changes neither the parameter nor the session.
  cParametroGralPtr p = Buscar(ParametrosPrg(), Variable);
  if (p && !cParametroGral::Acepta(p->Tipo, value)) {
    TipoRechazado();
    return;
  }
  SessionState& s = Session();
  const std::string nombre = Upper(Variable);
  // Converted before anything is stored, so a value that does not convert changes nothing.
  if (nombre == "MESABIERTO") {
    s.MESABIERTO = ToText(value);
  } else if (nombre == "PUESTO") {
    s.PUESTO = ToByte(value);
  } else if (nombre == "NOMPUESTO") {
    s.NOMPUESTO = ToText(value);
  } else if (nombre == "FECHAPROG") {
    s.FECHAPROG = ToDate(value);
  } else if (nombre == "SUCURSAL") {
    s.SUCURSAL = ToInt16(value);
  }
  if (p) p->Valor = value;
  ActualizarVarGen(Variable);
}

bool cAplicacion::AddParametro(const std::string& Variable, const std::string& Tipo,
                               const std::string& Formato, const Variant& New_Valor) {
  ParametrosPrgCol& prg = ParametrosPrg();
  cParametroGralPtr p = Buscar(prg, Variable);
  const bool nuevo = !p;
  if (nuevo) {
    p = std::make_shared<cParametroGral>();
    p->ID(Variable);
    p->Index = static_cast<uint8_t>(prg.Count() < 255 ? prg.Count() + 1 : 255);
  }
  if (!Tipo.empty()) {
    p->Tipo = Tipo;
  } else if (p->Tipo.empty()) {
    p->Tipo = "TEXTOSL";
  }
  if (!Formato.empty()) p->Formato = Formato;
  // Checked against the type given here: an empty Tipo takes any value.
  if (cParametroGral::Acepta(Tipo, New_Valor)) {
    p->Valor = New_Valor;
  } else {
    TipoRechazado();
  }
  if (nuevo) prg.Add(p, p->ID());
  return nuevo;
}

void cAplicacion::ActualizarVarGen(const std::string& Variable) {
  (void)Variable;
  if (!formsCargados_) return;
  const SessionState& s = Session();
  const auto Refrescar = [&](cCampos& campos) {
    for (const cCampoPtr& c : campos) {
      const std::string v = Upper(c->VariableVP);
      if (v == "@MES") {
        c->ValorPred = s.MESABIERTO;
      } else if (v == "@PUESTO") {
        c->ValorPred = std::to_string(s.PUESTO);
      } else if (v == "@FECHASESION") {
        c->ValorPred = DateText(s.FECHAPROG);
      }
    }
  };
  for (const cFormularioPtr& f : *formsCargados_) {
    Refrescar(*f->Campos(1));
    if (f->SeccionM()->TieneSub) Refrescar(*f->Campos(2));
  }
}

}  // namespace lum
