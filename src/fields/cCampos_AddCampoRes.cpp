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

namespace {

// A text of digits alone, the usual form of a number in configuration text, read directly: the
// general reading (ParseNumber, Val) gives the same value for it.
bool Digits(std::string_view t, double& out) {
  if (t.empty() || t.size() > 15) return false;
  int64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = static_cast<double>(v);
  return true;
}

// ToDouble of the text as a Variant.
double Number(std::string_view t) {
  double d;
  return Digits(t, d) ? d : ParseNumber(t);
}

double ValOf(std::string_view t) {
  double d;
  return Digits(t, d) ? d : Val(t);
}

}  // namespace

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
  const size_t cuantos = pares_ ? pares_->partes.size() : 0;
  if (cortadas && pares_->NingunoFalla()) {
    // No pair can fail: one step adds them all, with the same outcome as one step each.
    b.Step([&] {
      for (size_t i = 0; i < cuantos; ++i) pares_->Agregar(i);
    });
  } else {
    for (size_t i = 0; i < cuantos; ++i) b.Step([&] { pares_->Agregar(i); });
  }

  // What ValorItem(key, default) answers for the builder's own keys: as the number the
  // whole-number conversions round (ToInt16 and the like of that text), or as text.
  const auto N = [this](Clave k, double def) {
    const std::string_view* t = pares_->Texto(k);
    return t ? Number(*t) : def;
  };
  const auto T = [this](Clave k, const char* def) {
    const std::string_view* t = pares_->Texto(k);
    return t ? std::string(*t) : std::string(def);
  };

  b.Step([&] { F = std::make_shared<cCampo>(); });
  b.Step([&] { F->ID(idForm_ + "-" + T(Clave::NOMCAMPO, "")); });
  b.Step([&] { F->IndexCmp(cntRes_); });
  b.Step([&] { F->Index = RoundToInt16(N(Clave::INDEXC, static_cast<int32_t>(cntRes_) - 1)); });

  b.Step([&] { F->Nombre = T(Clave::NOMCAMPO, ""); });
  b.Step([&] { F->Titulo = T(Clave::TITULO, F->Nombre.c_str()); });
  b.Step([&] { F->MensajeBE = T(Clave::MENSAJEBE, ""); });
  b.Step([&] { F->Posicion(T(Clave::POSICION, "")); });
  b.Step([&] { F->AnchoTitulo = RoundToInt16(N(Clave::ANCHOTIT, 0)); });
  b.Step([&] { F->AnchoCampo = RoundToInt16(N(Clave::ANCHOCMP, 0)); });
  b.Step([&] { F->AnchoDesc = RoundToInt16(N(Clave::ANCHODES, 0)); });
  b.Step([&] { F->Alto = RoundToInt32(N(Clave::ALTO, 0)); });
  b.Step([&] {
    // Code 9 aligns by the kind of the field's TIPO, which the table reads later.
    const cTipoD kind = Rutinas().MyTipo(T(Clave::TIPO, "TEXTO"));
    const std::string_view* alin = pares_->Texto(Clave::ALIN);
    campos_rules::Alinear(*F, alin ? ValOf(*alin) : 0.0, kind);
  });
  b.Step([&] { F->Estilo = T(Clave::ESTILO, ""); });
  b.Step([&] { F->Tipo(T(Clave::TIPO, "TEXTO")); });
  b.Step([&] { F->Formato = T(Clave::FORMATO, ""); });
  b.Step([&] { F->ValorPred = T(Clave::VALORPRED, ""); });
  b.ResolverValorPred(Builder::Origen::Texto);
  b.Step([&] { F->LargoMin = RoundToInt16(N(Clave::LARGOMIN, 0)); });
  b.Step([&] { F->Formula = T(Clave::FORMULA, ""); });
  b.Step([&] { F->TablaAct = T(Clave::TABLA, ""); });
  b.Step([&] { F->CampoAct = T(Clave::CAMPO, ""); });
  b.Step([&] { F->Origen = T(Clave::ORIGEN, ""); });
  b.Step([&] { F->FormOrigen = T(Clave::FORMORIGEN, ""); });
  b.Step([&] { F->FormaGenerar = T(Clave::FORMAGENERAR, ""); });
  b.Step([&] { F->TipoOri = T(Clave::B_TIPOORIGEN, ""); });
  b.Step([&] { F->SqlEL = T(Clave::B_SQL, ""); });
  b.Step([&] { F->SqlColDep = RoundToByte(N(Clave::B_IDCAMPODEP, 0)); });
  b.Step([&] { F->SqlColRet = RoundToByte(N(Clave::B_IDCAMPODEV, 0)); });
  b.Step([&] { F->AnchoCols = T(Clave::B_ANCHOCOLUMNAS, "0"); });
  b.Step([&] {
    const std::string_view* n = pares_->Texto(Clave::B_CANTCAMPOS);
    F->CantCampos = RoundToByte(n ? ValOf(*n) : 0.0);
  });
  b.Step([&] {
    const std::string_view* t = pares_->Texto(Clave::B_FORZARLISTA);
    double d;
    F->Forzarlista = !t ? false : Digits(*t, d) ? d != 0 : ToBoolean(Variant(*t));
  });
  b.Step([&] { F->AccionENTER = T(Clave::ACCIONENTER, "TABSIG"); });

  b.Step([&] { cntRes_ = RoundToByte(cntRes_ + 1.0); });
  b.Step([&] { F->TipoEnum = Rutinas().MyTipo(F->Tipo()); });

  b.Register(true);
  return b.result;
}

}  // namespace lum
