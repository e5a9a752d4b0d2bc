// cCampos::AddCampo: a field from the current row of a recordset over the campos catalogue table.
// Every member is one step that reads its column afresh, so a failing column (missing, Null
// where no default exists, out of range) loses only that member when the user ignores it.
#include <array>

#include "base/null_default.h"
#include "fields/campos_builder.h"
#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/routines/LumRutinas.h"

namespace lum {

namespace {

// The columns of the campos table that the builder reads.
enum class Col : uint8_t {
  LlaveComb,
  IndexC,
  NomCampo,
  Titulo,
  Formato,
  Ancho,
  AnchoTitulo,
  B_AnchoDescrip,
  LongitudMin,
  Alto,
  AccionENTER,
  Estilo,
  FormaGenerar,
  Formula,
  FormOrigen,
  Tabla,
  Campo,
  Origen,
  Tipo,
  B_TipoOrigen,
  B_SQL,
  B_IdCampoDep,
  B_IdCampoDev,
  B_AnchoColumnas,
  B_Cantcampos,
  B_ForzarLista,
  Alineacion,
  ValorPredeterminado
};
constexpr std::array<std::string_view, cCampos::kColumnasCampos> kColumnas = {
    "LlaveComb",
    "IndexC",
    "NomCampo",
    "Titulo",
    "Formato",
    "Ancho",
    "AnchoTitulo",
    "B_AnchoDescrip",
    "LongitudMin",
    "Alto",
    "AccionENTER",
    "Estilo",
    "FormaGenerar",
    "Formula",
    "FormOrigen",
    "Tabla",
    "Campo",
    "Origen",
    "Tipo",
    "B_TipoOrigen",
    "B_SQL",
    "B_IdCampoDep",
    "B_IdCampoDev",
    "B_AnchoColumnas",
    "B_Cantcampos",
    "B_ForzarLista",
    "Alineacion",
    "ValorPredeterminado"};

// The reads of one row, each answering a column's default when the value is Null. A column is
// found where it was found in the last row read (its name is checked there), else by its name.
struct Fila {
  Recordset& rs;
  std::array<int32_t, cCampos::kColumnasCampos>& at;

  Variant Valor(Col c) const {
    const auto k = static_cast<size_t>(c);
    Fields& f = rs.Fields();
    const auto first = f.begin();
    if (at[k] >= 0 && at[k] < f.end() - first) {
      Field& field = first[at[k]];
      if (field.Name() == kColumnas[k]) return field.Value();
    }
    at[k] = f.IndexOf(kColumnas[k]);
    return rs.Value(kColumnas[k]);  // a missing column fails as the read by name does
  }
  std::string Texto(Col c, const char* def = "") const { return TextOr(Valor(c), def); }
  int16_t Int16(Col c) const { return Int16Or(Valor(c)); }
  int32_t Int32(Col c) const { return Int32Or(Valor(c)); }
  uint8_t Byte(Col c) const { return ByteOr(Valor(c)); }
  bool Logico(Col c) const { return BooleanOr(Valor(c)); }
};

}  // namespace

cCampoPtr cCampos::AddCampo(const RecordsetPtr& RsCmp) {
  if (RsCmp) return AddCampo(*RsCmp);
  // No recordset: the first read fails, reported like any other failure.
  Builder b(*this, true);
  b.Step([] { Raise(err::ObjectNotSet); });
  return nullptr;
}

cCampoPtr cCampos::AddCampo(Recordset& RsCmp) {
  Builder b(*this, true);  // the catalogue builder traps in debug mode too
  const Fila r{RsCmp, colCampos_};
  cCampoPtr& F = b.F;

  b.Step([&] { F = std::make_shared<cCampo>(); });
  b.Step([&] { F->ID(ToText(r.Valor(Col::LlaveComb))); });
  b.Step([&] { cntBD_ = RoundToByte(cntBD_ + 1.0); });
  b.Step([&] { F->Index = Int16Or(r.Valor(Col::IndexC), RoundToInt16(cntBD_ - 1.0)); });
  b.Step([&] { F->Nombre = ToText(r.Valor(Col::NomCampo)); });
  b.Step([&] {
    Variant v = r.Valor(Col::Titulo);
    F->Titulo = v.IsNull() ? ToText(r.Valor(Col::NomCampo)) : ToText(std::move(v));
  });
  b.Step([&] { F->Formato = r.Texto(Col::Formato); });
  b.Step([&] { F->AnchoCampo = r.Int16(Col::Ancho); });
  b.Step([&] { F->AnchoTitulo = r.Int16(Col::AnchoTitulo); });
  b.Step([&] { F->AnchoDesc = r.Int16(Col::B_AnchoDescrip); });
  b.Step([&] { F->LargoMin = r.Int16(Col::LongitudMin); });
  b.Step([&] { F->Alto = r.Int32(Col::Alto); });
  b.Step([&] { F->AccionENTER = r.Texto(Col::AccionENTER, "TABSIG"); });
  b.Step([&] { F->Estilo = r.Texto(Col::Estilo, "NORMAL"); });
  b.Step([&] { F->FormaGenerar = r.Texto(Col::FormaGenerar); });
  b.Step([&] { F->Formula = r.Texto(Col::Formula); });
  b.Step([&] { F->FormOrigen = r.Texto(Col::FormOrigen); });
  b.Step([&] { F->TablaAct = r.Texto(Col::Tabla); });
  b.Step([&] { F->CampoAct = r.Texto(Col::Campo); });
  b.Step([&] { F->Origen = r.Texto(Col::Origen, "Index"); });

  b.Step([&] { F->Tipo(r.Texto(Col::Tipo, "TEXTOSL")); });  // Tipo upper-cases it
  if (b.Test([&] { return F->Tipo() == "TEXTO"; })) b.Step([&] { F->Tipo("TEXTOSL"); });
  b.Step([&] { F->SepTD = SeparadorDeTipo(F->Tipo()); });
  b.Step([&] { F->TipoEnum = Rutinas().MyTipo(F->Tipo()); });

  b.Step([&] { F->TipoOri = r.Texto(Col::B_TipoOrigen, "SQL"); });
  b.Step([&] { F->SqlEL = r.Texto(Col::B_SQL); });
  b.Step([&] { F->SqlGL = r.Texto(Col::B_SQL); });
  b.Step([&] { F->SqlColDep = r.Byte(Col::B_IdCampoDep); });
  b.Step([&] { F->SqlColRet = r.Byte(Col::B_IdCampoDev); });
  b.Step([&] { F->AnchoCols = r.Texto(Col::B_AnchoColumnas); });
  b.Step([&] { F->CantCampos = r.Byte(Col::B_Cantcampos); });
  b.Step([&] { F->Forzarlista = r.Logico(Col::B_ForzarLista); });

  b.Step([&] {
    const Variant a = r.Valor(Col::Alineacion);
    if (a.IsNull())
      campos_rules::AlinearPorTipo(*F, F->TipoEnum);
    else
      campos_rules::Alinear(*F, ToDouble(a), F->TipoEnum);
  });

  b.Step([&] { F->ValorPred = r.Texto(Col::ValorPredeterminado); });
  b.ResolverValorPred(Builder::Origen::Catalogo);

  b.Register(false);
  return b.result;
}

}  // namespace lum
