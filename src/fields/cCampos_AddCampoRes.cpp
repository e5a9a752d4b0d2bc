// cCampos::AddCampoRes: a field from a values line and a names line of configuration text, both
// cut at "¬". Each key is read as ValorItem reads it (an absent or empty value gives the key's
// default), one member per step.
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

  b.Step([&] {
    if (!pares_) pares_ = std::make_unique<Pares>();
    pares_->Nombres(StrCfg);
    pares_->Empezar(StrCmp);
    paresVivos_ = true;
  });
  const size_t cuantos = pares_ ? pares_->partes.size() : 0;
  for (size_t i = 0; i < cuantos; ++i) b.Step([&] { pares_->Agregar(i); });

  // What ValorItem(key, default) answers for the builder's own keys.
  const auto V = [this](Clave k, const Variant& def) {
    const std::string_view* t = pares_->Texto(k);
    return t ? Variant(*t) : def;
  };
  const auto T = [this](Clave k, const char* def) {
    const std::string_view* t = pares_->Texto(k);
    return t ? std::string(*t) : std::string(def);
  };

  b.Step([&] { F = std::make_shared<cCampo>(); });
  b.Step([&] { F->ID(idForm_ + "-" + T(Clave::NOMCAMPO, "")); });
  b.Step([&] { F->IndexCmp(cntRes_); });
  b.Step([&] { F->Index = ToInt16(V(Clave::INDEXC, static_cast<int32_t>(cntRes_) - 1)); });

  b.Step([&] { F->Nombre = T(Clave::NOMCAMPO, ""); });
  b.Step([&] { F->Titulo = T(Clave::TITULO, F->Nombre.c_str()); });
  b.Step([&] { F->MensajeBE = T(Clave::MENSAJEBE, ""); });
  b.Step([&] { F->Posicion(T(Clave::POSICION, "")); });
  b.Step([&] { F->AnchoTitulo = ToInt16(V(Clave::ANCHOTIT, int16_t{0})); });
  b.Step([&] { F->AnchoCampo = ToInt16(V(Clave::ANCHOCMP, int16_t{0})); });
  b.Step([&] { F->AnchoDesc = ToInt16(V(Clave::ANCHODES, int16_t{0})); });
  b.Step([&] { F->Alto = ToInt32(V(Clave::ALTO, int32_t{0})); });
  b.Step([&] {
    // Code 9 aligns by the kind of the field's TIPO, which the table reads later.
    const cTipoD kind = Rutinas().MyTipo(T(Clave::TIPO, "TEXTO"));
    const std::string_view* alin = pares_->Texto(Clave::ALIN);
    campos_rules::Alinear(*F, alin ? Val(*alin) : 0.0, kind);
  });
  b.Step([&] { F->Estilo = T(Clave::ESTILO, ""); });
  b.Step([&] { F->Tipo(T(Clave::TIPO, "TEXTO")); });
  b.Step([&] { F->Formato = T(Clave::FORMATO, ""); });
  b.Step([&] { F->ValorPred = T(Clave::VALORPRED, ""); });
  b.ResolverValorPred(Builder::Origen::Texto);
  b.Step([&] { F->LargoMin = ToInt16(V(Clave::LARGOMIN, int16_t{0})); });
  b.Step([&] { F->Formula = T(Clave::FORMULA, ""); });
  b.Step([&] { F->TablaAct = T(Clave::TABLA, ""); });
  b.Step([&] { F->CampoAct = T(Clave::CAMPO, ""); });
  b.Step([&] { F->Origen = T(Clave::ORIGEN, ""); });
  b.Step([&] { F->FormOrigen = T(Clave::FORMORIGEN, ""); });
  b.Step([&] { F->FormaGenerar = T(Clave::FORMAGENERAR, ""); });
  b.Step([&] { F->TipoOri = T(Clave::B_TIPOORIGEN, ""); });
  b.Step([&] { F->SqlEL = T(Clave::B_SQL, ""); });
  b.Step([&] { F->SqlColDep = ToByte(V(Clave::B_IDCAMPODEP, uint8_t{0})); });
  b.Step([&] { F->SqlColRet = ToByte(V(Clave::B_IDCAMPODEV, uint8_t{0})); });
  b.Step([&] { F->AnchoCols = T(Clave::B_ANCHOCOLUMNAS, "0"); });
  b.Step([&] {
    const std::string_view* n = pares_->Texto(Clave::B_CANTCAMPOS);
    F->CantCampos = RoundToByte(n ? Val(*n) : 0.0);
  });
  b.Step([&] { F->Forzarlista = ToBoolean(V(Clave::B_FORZARLISTA, false)); });
  b.Step([&] { F->AccionENTER = T(Clave::ACCIONENTER, "TABSIG"); });

  b.Step([&] { cntRes_ = RoundToByte(cntRes_ + 1.0); });
  b.Step([&] { F->TipoEnum = Rutinas().MyTipo(F->Tipo()); });

  b.Register(true);
  return b.result;
}

}  // namespace lum
