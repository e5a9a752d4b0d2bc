// cCampos::AddCampoRes: a field from a values line and a names line of configuration text, both
// cut at "¬". Each key is read as ValorItem reads it (an absent or empty value gives the key's
// default), one member per step.
#include <optional>

#include "fields/campos_builder.h"
#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/routines/LumRutinas.h"
#include "lumapp/state/SessionState.h"

namespace lum {

cCampoPtr cCampos::AddCampoRes(const std::string& StrCmp, const std::string& StrCfg) {
  if (StrCmp.empty()) return nullptr;
  Builder b(*this, !Session().ModoDepuracion);
  cCampoPtr& F = b.F;

  const bool cortadas = b.Step([&] {
    if (!pares_) pares_ = std::make_unique<Pares>();
    pares_->Nombres(StrCfg);
    pares_->Empezar(StrCmp);
    paresVivos_ = true;
  });
  if (cortadas && pares_->NingunoFalla()) {
    // No pair can fail: one step adds them all, with the same outcome as one step each.
    b.Step([&] { pares_->AgregarTodos(); });
  } else {
    const size_t cuantos = pares_ ? pares_->partes.size() : 0;
    for (size_t i = 0; i < cuantos; ++i) b.Step([&] { pares_->Agregar(i); });
  }

  // What ValorItem(key, default) answers for the builder's own keys: as the number the
  // whole-number conversions round (ToInt16 and the like of that text), or as text, written
  // straight into the member.
  const auto N = [this](Clave k, double def) {
    const std::string_view* t = pares_->Texto(k);
    return t ? ParseNumber(*t) : def;
  };
  const auto T = [this](Clave k, std::string_view def) {
    const std::string_view* t = pares_->Texto(k);
    return t ? *t : def;
  };

  b.Step([&] { F = std::make_shared<cCampo>(); });
  b.Step([&] { F->ID((idForm_ + "-").append(T(Clave::NOMCAMPO, ""))); });
  b.Step([&] { F->IndexCmp(cntRes_); });
  b.Step([&] { F->Index = RoundToInt16(N(Clave::INDEXC, static_cast<int32_t>(cntRes_) - 1)); });

  b.Step([&] { F->Nombre.assign(T(Clave::NOMCAMPO, "")); });
  b.Step([&] { F->Titulo.assign(T(Clave::TITULO, F->Nombre)); });
  b.Step([&] { F->MensajeBE.assign(T(Clave::MENSAJEBE, "")); });
  b.Step([&] { F->Posicion(std::string(T(Clave::POSICION, ""))); });
  b.Step([&] { F->AnchoTitulo = RoundToInt16(N(Clave::ANCHOTIT, 0)); });
  b.Step([&] { F->AnchoCampo = RoundToInt16(N(Clave::ANCHOCMP, 0)); });
  b.Step([&] { F->AnchoDesc = RoundToInt16(N(Clave::ANCHODES, 0)); });
  b.Step([&] { F->Alto = RoundToInt32(N(Clave::ALTO, 0)); });
  // The kind of the field's TIPO: code 9 aligns by it, before the table reads TIPO itself.
  std::optional<cTipoD> kind;
  b.Step([&] {
    kind = Rutinas().MyTipo(std::string(T(Clave::TIPO, "TEXTO")));
    const std::string_view* alin = pares_->Texto(Clave::ALIN);
    campos_rules::Alinear(*F, alin ? Val(*alin) : 0.0, *kind);
  });
  b.Step([&] { F->Estilo.assign(T(Clave::ESTILO, "")); });
  // MyTipo upper-cases what it is given, so the kind of the upper-cased TIPO is the one read.
  if (!b.Step([&] { F->Tipo(std::string(T(Clave::TIPO, "TEXTO"))); })) kind.reset();
  b.Step([&] { F->Formato.assign(T(Clave::FORMATO, "")); });
  b.Step([&] { F->ValorPred.assign(T(Clave::VALORPRED, "")); });
  b.ResolverValorPred(Builder::Origen::Texto);
  b.Step([&] { F->LargoMin = RoundToInt16(N(Clave::LARGOMIN, 0)); });
  b.Step([&] { F->Formula.assign(T(Clave::FORMULA, "")); });
  b.Step([&] { F->TablaAct.assign(T(Clave::TABLA, "")); });
  b.Step([&] { F->CampoAct.assign(T(Clave::CAMPO, "")); });
  b.Step([&] { F->Origen.assign(T(Clave::ORIGEN, "")); });
  b.Step([&] { F->FormOrigen.assign(T(Clave::FORMORIGEN, "")); });
  b.Step([&] { F->FormaGenerar.assign(T(Clave::FORMAGENERAR, "")); });
  b.Step([&] { F->TipoOri.assign(T(Clave::B_TIPOORIGEN, "")); });
  b.Step([&] { F->SqlEL.assign(T(Clave::B_SQL, "")); });
  b.Step([&] { F->SqlColDep = RoundToByte(N(Clave::B_IDCAMPODEP, 0)); });
  b.Step([&] { F->SqlColRet = RoundToByte(N(Clave::B_IDCAMPODEV, 0)); });
  b.Step([&] { F->AnchoCols.assign(T(Clave::B_ANCHOCOLUMNAS, "0")); });
  b.Step([&] {
    const std::string_view* n = pares_->Texto(Clave::B_CANTCAMPOS);
    F->CantCampos = RoundToByte(n ? Val(*n) : 0.0);
  });
  b.Step([&] {
    const std::string_view* t = pares_->Texto(Clave::B_FORZARLISTA);
    F->Forzarlista = t && ParseBoolean(*t);
  });
  b.Step([&] { F->AccionENTER.assign(T(Clave::ACCIONENTER, "TABSIG")); });

  b.Step([&] { cntRes_ = RoundToByte(cntRes_ + 1.0); });
  b.Step([&] { F->TipoEnum = kind ? *kind : Rutinas().MyTipo(F->Tipo()); });

  b.Register(true);
  return b.result;
}

}  // namespace lum
