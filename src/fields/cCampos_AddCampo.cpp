// cCampos::AddCampo: a field from the current row of a recordset over the campos catalogue table.
// Every member is one step that reads its column afresh, so a failing column (missing, Null
// where no default exists, out of range) loses only that member when the user ignores it.
#include "fields/campos_builder.h"
#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/routines/LumRutinas.h"

namespace lum {

namespace {

// The reads of one row, each answering a column's default when the value is Null.
struct Fila {
  Recordset& rs;

  Variant Valor(std::string_view column) const { return rs.Value(column); }
  std::string Texto(std::string_view column, const char* def = "") const {
    const Variant v = rs.Value(column);
    return v.IsNull() ? std::string(def) : ToText(v);
  }
  int16_t Int16(std::string_view column) const {
    const Variant v = rs.Value(column);
    return v.IsNull() ? int16_t{0} : ToInt16(v);
  }
  int32_t Int32(std::string_view column) const {
    const Variant v = rs.Value(column);
    return v.IsNull() ? 0 : ToInt32(v);
  }
  uint8_t Byte(std::string_view column) const {
    const Variant v = rs.Value(column);
    return v.IsNull() ? uint8_t{0} : ToByte(v);
  }
  bool Logico(std::string_view column) const {
    const Variant v = rs.Value(column);
    return v.IsNull() ? false : ToBoolean(v);
  }
};

}  // namespace

cCampoPtr cCampos::AddCampo(const RecordsetPtr& RsCmp) {
  if (RsCmp) return AddCampo(*RsCmp);
  // No recordset: the first read fails, reported like any other failure.
  Builder b(*this, true);
  b.Step([] { Raise(91, "Object variable or With block variable not set"); });
  return nullptr;
}

cCampoPtr cCampos::AddCampo(Recordset& RsCmp) {
  Builder b(*this, true);  // the catalogue builder traps in debug mode too
  const Fila r{RsCmp};
  cCampoPtr& F = b.F;

  b.Step([&] { F = std::make_shared<cCampo>(); });
  b.Step([&] { F->ID(ToText(r.Valor("LlaveComb"))); });
  b.Step([&] { cntBD_ = RoundToByte(cntBD_ + 1.0); });
  b.Step([&] {
    const Variant v = r.Valor("IndexC");
    F->Index = v.IsNull() ? RoundToInt16(cntBD_ - 1.0) : ToInt16(v);
  });
  b.Step([&] { F->Nombre = ToText(r.Valor("NomCampo")); });
  b.Step([&] {
    const Variant v = r.Valor("Titulo");
    F->Titulo = v.IsNull() ? ToText(r.Valor("NomCampo")) : ToText(v);
  });
  b.Step([&] { F->Formato = r.Texto("Formato"); });
  b.Step([&] { F->AnchoCampo = r.Int16("Ancho"); });
  b.Step([&] { F->AnchoTitulo = r.Int16("AnchoTitulo"); });
  b.Step([&] { F->AnchoDesc = r.Int16("B_AnchoDescrip"); });
  b.Step([&] { F->LargoMin = r.Int16("LongitudMin"); });
  b.Step([&] { F->Alto = r.Int32("Alto"); });
  b.Step([&] { F->AccionENTER = r.Texto("AccionENTER", "TABSIG"); });
  b.Step([&] { F->Estilo = r.Texto("Estilo", "NORMAL"); });
  b.Step([&] { F->FormaGenerar = r.Texto("FormaGenerar"); });
  b.Step([&] { F->Formula = r.Texto("Formula"); });
  b.Step([&] { F->FormOrigen = r.Texto("FormOrigen"); });
  b.Step([&] { F->TablaAct = r.Texto("Tabla"); });
  b.Step([&] { F->CampoAct = r.Texto("Campo"); });
  b.Step([&] { F->Origen = r.Texto("Origen", "Index"); });

  b.Step([&] { F->Tipo(Upper(r.Texto("Tipo", "TEXTOSL"))); });
  if (b.Test([&] { return F->Tipo() == "TEXTO"; })) b.Step([&] { F->Tipo("TEXTOSL"); });
  b.Step([&] { F->SepTD = SeparadorDeTipo(F->Tipo()); });
  b.Step([&] { F->TipoEnum = Rutinas().MyTipo(F->Tipo()); });

  b.Step([&] { F->TipoOri = r.Texto("B_TipoOrigen", "SQL"); });
  b.Step([&] { F->SqlEL = r.Texto("B_SQL"); });
  b.Step([&] { F->SqlGL = r.Texto("B_SQL"); });
  b.Step([&] { F->SqlColDep = r.Byte("B_IdCampoDep"); });
  b.Step([&] { F->SqlColRet = r.Byte("B_IdCampoDev"); });
  b.Step([&] { F->AnchoCols = r.Texto("B_AnchoColumnas"); });
  b.Step([&] { F->CantCampos = r.Byte("B_Cantcampos"); });
  b.Step([&] { F->Forzarlista = r.Logico("B_ForzarLista"); });

  b.Step([&] {
    const Variant a = r.Valor("Alineacion");
    if (a.IsNull())
      campos_rules::AlinearPorTipo(*F, F->TipoEnum);
    else
      campos_rules::Alinear(*F, ToDouble(a), F->TipoEnum);
  });

  b.Step([&] { F->ValorPred = r.Texto("ValorPredeterminado"); });
  b.ResolverValorPred(Builder::Origen::Catalogo);

  b.Register(false);
  return b.result;
}

}  // namespace lum
