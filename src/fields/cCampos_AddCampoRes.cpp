// cCampos::AddCampoRes: a field from a values line and a names line of configuration text, both
// cut at "¬". Each key is read through ValorItem with its default, one member per step.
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

  b.Step([&] { pares_ = std::make_unique<Collection<std::string>>(); });
  std::vector<std::string> valores;
  std::vector<std::string> nombres;
  b.Step([&] {
    valores = Split(StrCmp, kNot);
    nombres = Split(StrCfg, kNot);
  });
  for (size_t i = 0; i < valores.size(); ++i) {
    // A value without a name fails with 9; a name given twice with 457 (the first value stays).
    b.Step([&] {
      if (i >= nombres.size()) Raise(err::SubscriptOutOfRange);
      pares_->Add(std::string(Trim(valores[i])), Trim(nombres[i]));
    });
  }

  b.Step([&] { F = std::make_shared<cCampo>(); });
  b.Step([&] { F->ID(idForm_ + "-" + ToText(ValorItem("NOMCAMPO", ""))); });
  b.Step([&] { F->IndexCmp(cntRes_); });
  b.Step([&] { F->Index = ToInt16(ValorItem("INDEXC", static_cast<int32_t>(cntRes_) - 1)); });

  b.Step([&] { F->Nombre = ToText(ValorItem("NOMCAMPO", "")); });
  b.Step([&] { F->Titulo = ToText(ValorItem("TITULO", F->Nombre)); });
  b.Step([&] { F->MensajeBE = ToText(ValorItem("MENSAJEBE", "")); });
  b.Step([&] { F->Posicion(ToText(ValorItem("POSICION", ""))); });
  b.Step([&] { F->AnchoTitulo = ToInt16(ValorItem("ANCHOTIT", int16_t{0})); });
  b.Step([&] { F->AnchoCampo = ToInt16(ValorItem("ANCHOCMP", int16_t{0})); });
  b.Step([&] { F->AnchoDesc = ToInt16(ValorItem("ANCHODES", int16_t{0})); });
  b.Step([&] { F->Alto = ToInt32(ValorItem("ALTO", int32_t{0})); });
  b.Step([&] {
    // Code 9 aligns by the kind of the field's TIPO, which the table reads later.
    const cTipoD kind = Rutinas().MyTipo(ToText(ValorItem("TIPO", "TEXTO")));
    campos_rules::Alinear(*F, Val(ValorItem("ALIN", int16_t{0})), kind);
  });
  b.Step([&] { F->Estilo = ToText(ValorItem("ESTILO", "")); });
  b.Step([&] { F->Tipo(ToText(ValorItem("TIPO", "TEXTO"))); });
  b.Step([&] { F->Formato = ToText(ValorItem("FORMATO", "")); });
  b.Step([&] { F->ValorPred = ToText(ValorItem("VALORPRED", "")); });
  b.ResolverValorPred(Builder::Origen::Texto);
  b.Step([&] { F->LargoMin = ToInt16(ValorItem("LARGOMIN", int16_t{0})); });
  b.Step([&] { F->Formula = ToText(ValorItem("FORMULA", "")); });
  b.Step([&] { F->TablaAct = ToText(ValorItem("TABLA", "")); });
  b.Step([&] { F->CampoAct = ToText(ValorItem("CAMPO", "")); });
  b.Step([&] { F->Origen = ToText(ValorItem("ORIGEN", "")); });
  b.Step([&] { F->FormOrigen = ToText(ValorItem("FORMORIGEN", "")); });
  b.Step([&] { F->FormaGenerar = ToText(ValorItem("FORMAGENERAR", "")); });
  b.Step([&] { F->TipoOri = ToText(ValorItem("B_TIPOORIGEN", "")); });
  b.Step([&] { F->SqlEL = ToText(ValorItem("B_SQL", "")); });
  b.Step([&] { F->SqlColDep = ToByte(ValorItem("B_IDCAMPODEP", uint8_t{0})); });
  b.Step([&] { F->SqlColRet = ToByte(ValorItem("B_IDCAMPODEV", uint8_t{0})); });
  b.Step([&] { F->AnchoCols = ToText(ValorItem("B_ANCHOCOLUMNAS", "0")); });
  b.Step([&] { F->CantCampos = RoundToByte(Val(ValorItem("B_CANTCAMPOS", uint8_t{0}))); });
  b.Step([&] { F->Forzarlista = ToBoolean(ValorItem("B_FORZARLISTA", false)); });
  b.Step([&] { F->AccionENTER = ToText(ValorItem("ACCIONENTER", "TABSIG")); });

  b.Step([&] { cntRes_ = RoundToByte(cntRes_ + 1.0); });
  b.Step([&] { F->TipoEnum = Rutinas().MyTipo(F->Tipo()); });

  b.Register(true);
  return b.result;
}

}  // namespace lum
