// cCampos::AddCampoRes: a field from a values line and a names line of configuration text, both
// cut at "¬". Each key is read as ValorItem reads it (an absent or empty value gives the key's
// default), one member per step.
#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include "fields/campos_builder.h"
#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/routines/LumRutinas.h"
#include "lumapp/state/SessionState.h"

namespace lum {

namespace {

// A value of plain digits, the usual case, read here; any other goes to the conversions.
bool SoloDigitos(std::string_view t, int64_t& out) {
  if (t.empty() || t.size() > 15) return false;
  int64_t v = 0;
  for (const char c : t) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

// A whole-number member from its value (nullptr when absent or empty: the default): what the
// conversion `round` gives the number ParseNumber reads, without either for plain digits.
template <class T>
T Entero(const std::string_view* t, double def, T (*round)(double)) {
  if (!t) return round(def);
  int64_t v = 0;
  if (SoloDigitos(*t, v) && v <= std::numeric_limits<T>::max()) return static_cast<T>(v);
  return round(ParseNumber(*t));
}

// ParseBoolean of a value: plain digits are true unless all zeros.
bool Logico(std::string_view t) {
  int64_t v = 0;
  return SoloDigitos(t, v) ? v != 0 : ParseBoolean(t);
}

}  // namespace

cCampoPtr cCampos::AddCampoRes(const std::string& StrCmp, const std::string& StrCfg) {
  if (StrCmp.empty()) return nullptr;
  Builder b(*this, !Session().ModoDepuracion);
  cCampoPtr& F = b.F;

  // However the build ends, pairs still alive get their own copy of the line (ValorItem reads
  // them after an abort); dropped ones let go of the caller's.
  struct AlSalir {
    Impl& impl;
    ~AlSalir() {
      if (!impl.pares) return;
      try {
        if (impl.paresVivos)
          impl.pares->Conservar();
        else
          impl.pares->Soltar();
      } catch (...) {
        impl.paresVivos = false;  // no memory for the copy: the pairs are lost
        impl.pares->Soltar();
      }
    }
  } alSalir{*impl_};

  const bool cortadas = b.Paso([&] {
    if (!impl_->pares) impl_->pares = std::make_unique<ParesConf>();
    impl_->pares->Nombres(StrCfg);
    impl_->pares->Empezar(StrCmp);
    impl_->paresVivos = true;
  });
  if (cortadas && impl_->pares->NingunoFalla()) {
    // No pair can fail: one step adds them all, with the same outcome as one step each.
    b.Paso([&] { impl_->pares->AgregarTodos(); });
  } else {
    const size_t cuantos = impl_->pares ? impl_->pares->partes.size() : 0;
    for (size_t i = 0; i < cuantos; ++i) b.Paso([&] { impl_->pares->Agregar(i); });
  }

  // What ValorItem(key, default) answers for the builder's own keys: as the number the
  // whole-number conversions round (ToInt16 and the like of that text), or as text, written
  // straight into the member. The pairs do not change while the members are read, so each
  // key's text is looked up once.
  std::array<const std::string_view*, kClaves> valor{};
  if (impl_->pares)
    for (size_t k = 0; k < kClaves; ++k) valor[k] = impl_->pares->Texto(static_cast<Clave>(k));
  const auto V = [&valor](Clave k) { return valor[static_cast<size_t>(k)]; };
  const auto N = [&V](Clave k, double def, auto round) { return Entero(V(k), def, round); };
  const auto T = [&V](Clave k, std::string_view def) {
    const std::string_view* t = V(k);
    return t ? *t : def;
  };

  b.Paso([&] { F = std::make_shared<cCampo>(); });
  if (!F) return nullptr;  // not allocated and the report answered Ignore: nothing to build on
  b.Paso([&] { F->ID((impl_->idForm + "-").append(T(Clave::NOMCAMPO, ""))); });
  b.Paso([&] { F->IndexCmp(impl_->cntRes); });
  b.Paso(
      [&] { F->Index = N(Clave::INDEXC, static_cast<int32_t>(impl_->cntRes) - 1, RoundToInt16); });

  b.Paso([&] { F->Nombre.assign(T(Clave::NOMCAMPO, "")); });
  b.Paso([&] { F->Titulo.assign(T(Clave::TITULO, F->Nombre)); });
  b.Paso([&] { F->MensajeBE.assign(T(Clave::MENSAJEBE, "")); });
  b.Paso([&] { F->Posicion(std::string(T(Clave::POSICION, ""))); });
  b.Paso([&] { F->AnchoTitulo = N(Clave::ANCHOTIT, 0, RoundToInt16); });
  b.Paso([&] { F->AnchoCampo = N(Clave::ANCHOCMP, 0, RoundToInt16); });
  b.Paso([&] { F->AnchoDesc = N(Clave::ANCHODES, 0, RoundToInt16); });
  b.Paso([&] { F->Alto = N(Clave::ALTO, 0, RoundToInt32); });
  // The kind of the field's TIPO: code 9 aligns by it, before the table reads TIPO itself.
  const std::string_view tipoTexto = T(Clave::TIPO, "TEXTO");
  const Impl::TipoVisto* visto = impl_->Tipo(tipoTexto, Rutinas());
  std::optional<cTipoD> kind;
  b.Paso([&] {
    kind = visto ? visto->kind : Rutinas().MyTipo(std::string(tipoTexto));
    const std::string_view* alin = V(Clave::ALIN);
    campos_rules::Alinear(*F, alin ? Val(*alin) : 0.0, *kind);
  });
  b.Paso([&] { F->Estilo.assign(T(Clave::ESTILO, "")); });
  // MyTipo upper-cases what it is given, so the kind of the upper-cased TIPO is the one read.
  if (!b.Paso([&] {
        if (visto) {
          F->vTipo = visto->mayus;
          F->SepTD = visto->sep;
        } else {
          F->Tipo(std::string(tipoTexto));
        }
      }))
    kind.reset();
  b.Paso([&] { F->Formato.assign(T(Clave::FORMATO, "")); });
  b.Paso([&] { F->ValorPred.assign(T(Clave::VALORPRED, "")); });
  b.ResolverValorPred(Builder::Origen::Texto);
  b.Paso([&] { F->LargoMin = N(Clave::LARGOMIN, 0, RoundToInt16); });
  b.Paso([&] { F->Formula.assign(T(Clave::FORMULA, "")); });
  b.Paso([&] { F->TablaAct.assign(T(Clave::TABLA, "")); });
  b.Paso([&] { F->CampoAct.assign(T(Clave::CAMPO, "")); });
  b.Paso([&] { F->Origen.assign(T(Clave::ORIGEN, "")); });
  b.Paso([&] { F->FormOrigen.assign(T(Clave::FORMORIGEN, "")); });
  b.Paso([&] { F->FormaGenerar.assign(T(Clave::FORMAGENERAR, "")); });
  b.Paso([&] { F->TipoOri.assign(T(Clave::B_TIPOORIGEN, "")); });
  b.Paso([&] { F->SqlEL.assign(T(Clave::B_SQL, "")); });
  b.Paso([&] { F->SqlColDep = N(Clave::B_IDCAMPODEP, 0, RoundToByte); });
  b.Paso([&] { F->SqlColRet = N(Clave::B_IDCAMPODEV, 0, RoundToByte); });
  b.Paso([&] { F->AnchoCols.assign(T(Clave::B_ANCHOCOLUMNAS, "0")); });
  b.Paso([&] {
    const std::string_view* n = V(Clave::B_CANTCAMPOS);
    F->CantCampos = RoundToByte(n ? Val(*n) : 0.0);
  });
  b.Paso([&] {
    const std::string_view* t = V(Clave::B_FORZARLISTA);
    F->Forzarlista = t && Logico(*t);
  });
  b.Paso([&] { F->AccionENTER.assign(T(Clave::ACCIONENTER, "TABSIG")); });

  b.Paso([&] { impl_->cntRes = RoundToByte(impl_->cntRes + 1.0); });
  b.Paso([&] { F->TipoEnum = kind ? *kind : Rutinas().MyTipo(F->Tipo()); });

  b.Registrar(true);
  return b.resultado;
}

}  // namespace lum
