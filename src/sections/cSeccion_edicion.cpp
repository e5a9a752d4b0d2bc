// cSeccion: the record editing state (new, edited, cancelled, accepted) per table entry.
#include <string_view>

#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/base/TypeWords.h"
#include "lumapp/contracts/companions/cUtilRS.h"
#include "lumapp/routines/Dialogs.h"
#include "lumapp/sections/cSeccion.h"
#include "sections/logico.h"

namespace lum {

namespace {

constexpr const char* kGuardarAntes = "Debe cancelar o Guardar antes de Insertar un Nuevo Registro";

bool DeLaTabla(const cCampo& f, std::string_view tabla) { return EqualsNoCase(f.TablaAct, tabla); }

// The value a field takes at the start of an edit: its current value and the value the edit
// starts from, with nothing marked modified.
void Empezar(cCampo& f, const Variant& v) {
  f.ValorActual(v);
  f.ValorAnterior(v);
  f.FueModificado = false;
}

// The same, and remembered.
void Inicio(cCampo& f, const Variant& v) {
  Empezar(f, v);
  f.ValorRecordar = v;
}

// The field's value from the column of its name on r's current row, or Null without one.
void Recargar(cCampo& f, const RecordsetPtr& r) {
  const bool hay = cUtilRS().ExisteCampo(r, f.Nombre);
  Inicio(f, hay ? r->Value(f.Nombre) : Variant(Null));
}

}  // namespace

TablasPrmt& cSeccion::Entradas() {
  const TablasPrmtPtr& t = Campos()->Tbls;
  if (!t) Raise(err::ObjectNotSet);
  return *t;
}

TablaPrmtPtr cSeccion::Entrada(std::string& StrTabla) {
  TablasPrmt& tablas = Entradas();
  TablaPrmtPtr e;
  if (!StrTabla.empty()) {
    tablas.ExisteItem(Variant(StrTabla), e);
    return e;
  }
  if (tablas.Count() == 0) return nullptr;
  e = tablas.Item(Variant(int32_t{1}));
  StrTabla = e->Key;
  return e;
}

void cSeccion::NuevoRegistro(const std::string& StrTabla) {
  std::string tabla = StrTabla;
  NuevoRegistro(tabla);
}

void cSeccion::NuevoRegistro(std::string& StrTabla) {
  const TablaPrmtPtr e = Entrada(StrTabla);
  if (!e) return;
  if (e->Editado) {
    CurrentDialogs().MessageBox(kGuardarAntes, MsgBoxButtons::OK, MsgBoxIcon::None, "");
    return;
  }
  e->EsNuevo = true;
  for (const cCampoPtr& f : *Campos()) {
    if (StrTabla.empty()) {
      Empezar(*f, Variant(f->ValorPred));
      continue;
    }
    if (!DeLaTabla(*f, StrTabla)) continue;
    const Variant inicio =
        EqualsNoCase(f->FormaGenerar, "RECORDAR") ? f->ValorRecordar : Variant(f->ValorPred);
    const TypeWord* tipo = FindTypeWord(
        f->Tipo(), [](std::string_view a, std::string_view b) { return EqualsNoCase(a, b); });
    if (tipo && tipo->kind == TextKind::Boolean) {
      Empezar(*f, Variant(!f->ValorPred.empty() && !inicio.IsNull() && logico::DiceVerdadero(inicio)));
    } else {
      Empezar(*f, inicio);
    }
  }
}

void cSeccion::EditarRegistro(const std::string& StrTabla, const RecordsetPtr& r) {
  std::string tabla = StrTabla;
  EditarRegistro(tabla, r);
}

void cSeccion::EditarRegistro(std::string& StrTabla, const RecordsetPtr& r) {
  const TablaPrmtPtr e = Entrada(StrTabla);
  if (!e) return;
  e->Editado = true;
  for (const cCampoPtr& f : *Campos()) {
    if (!r) {
      // The values the host put in are the record being edited.
      Inicio(*f, f->ValorActual());
    } else if (StrTabla.empty()) {
      Empezar(*f, Variant(f->ValorPred));
    } else if (DeLaTabla(*f, StrTabla)) {
      Recargar(*f, r);
    }
    f->FueModificado = false;
  }
}

// CancelarTodo and GuardarVirtual: in every table, the fields of a named table are reloaded from
// `r` when it is given; otherwise each modified field gets `modificado`. Then no field is
// modified and the table is idle.
void cSeccion::CerrarEdicion(const RecordsetPtr& r,
                             const std::function<void(cCampo&, const TablaPrmt&)>& modificado) {
  TablasPrmt& tablas = Entradas();
  for (const TablaPrmtPtr& e : tablas) {
    for (const cCampoPtr& f : *Campos()) {
      if (r && !e->Key.empty()) {
        if (DeLaTabla(*f, e->Key)) Recargar(*f, r);
      } else if (f->FueModificado) {
        modificado(*f, *e);
      }
    }
    for (const cCampoPtr& f : *Campos()) f->FueModificado = false;
    e->Editado = false;
    e->EsNuevo = false;
  }
}

void cSeccion::CancelarTodo(const RecordsetPtr& r) {
  CerrarEdicion(r, [&](cCampo& f, const TablaPrmt& e) {
    // Without a recordset the field goes back to the value its edit started from; with one, a
    // table without a name restores the default of a new record.
    const Variant v = r && e.EsNuevo ? Variant(f.ValorPred) : f.ValorAnterior();
    f.ValorActual(v);
    f.ValorRecordar = v;
  });
}

void cSeccion::GuardarVirtual(const RecordsetPtr& r) {
  CerrarEdicion(r, [](cCampo& f, const TablaPrmt&) {
    // The accepted value is the record now: a later edit starts from it.
    f.ValorRecordar = f.ValorActual();
    f.ValorAnterior(f.ValorActual());
  });
}

}  // namespace lum
