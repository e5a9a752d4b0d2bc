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

// Where each column read lies in a recordset's column set (Fields::Layout): found by name once
// per column set, -1 for a column it lacks. A cache of the thread's last set, so that the rows
// of one recordset, and the recordsets of one column set, do not look their columns up again.
struct Posiciones {
  uint64_t layout = 0;  // no column set has layout 0
  std::array<int32_t, cCampos::kColumnasCampos> at{};
};

Posiciones PosicionesDe(Fields& f) {
  thread_local Posiciones p;
  const uint64_t layout = f.Layout();
  if (p.layout != layout) {
    for (size_t k = 0; k < kColumnas.size(); ++k) p.at[k] = f.IndexOf(kColumnas[k]);
    p.layout = layout;
  }
  return p;
}

// The reads of one row, each answering a column's default when the value is Null.
struct Fila {
  Fields& f;
  const Posiciones pos;  // a copy: a step may read another recordset on this thread
  explicit Fila(Recordset& rs) : f(rs.Fields()), pos(PosicionesDe(f)) {}

  Field& Campo(Col c) const {
    const auto k = static_cast<size_t>(c);
    if (pos.at[k] >= 0) return f.begin()[pos.at[k]];
    return f.Item(kColumnas[k]);  // a missing column fails as the read by name does
  }
  Variant Valor(Col c) const { return Campo(c).Value(); }
  std::string Texto(Col c, const char* def = "") const {
    std::string out;
    if (!Campo(c).ReadText(out)) out = def;
    return out;
  }
  // Texto straight into `dst`, which a failing read leaves as it was.
  void Texto(std::string& dst, Col c, const char* def = "") const {
    if (!Campo(c).ReadText(dst)) dst = def;
  }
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
  b.Paso([] { Raise(err::ObjectNotSet); });
  return nullptr;
}

cCampoPtr cCampos::AddCampo(Recordset& RsCmp) {
  Builder b(*this, true);  // the catalogue builder traps in debug mode too
  const Fila r(RsCmp);
  cCampoPtr& F = b.F;

  b.Paso([&] { F = std::make_shared<cCampo>(); });
  if (!F) return nullptr;  // not allocated and the report answered Ignore: nothing to build on
  b.Paso([&] { F->ID(ToText(r.Valor(Col::LlaveComb))); });
  b.Paso([&] { impl_->cntBD = RoundToByte(impl_->cntBD + 1.0); });
  b.Paso([&] { F->Index = Int16Or(r.Valor(Col::IndexC), RoundToInt16(impl_->cntBD - 1.0)); });
  b.Paso([&] { F->Nombre = ToText(r.Valor(Col::NomCampo)); });
  b.Paso([&] {
    Variant v = r.Valor(Col::Titulo);
    F->Titulo = v.IsNull() ? ToText(r.Valor(Col::NomCampo)) : ToText(std::move(v));
  });
  b.Paso([&] { r.Texto(F->Formato, Col::Formato); });
  b.Paso([&] { F->AnchoCampo = r.Int16(Col::Ancho); });
  b.Paso([&] { F->AnchoTitulo = r.Int16(Col::AnchoTitulo); });
  b.Paso([&] { F->AnchoDesc = r.Int16(Col::B_AnchoDescrip); });
  b.Paso([&] { F->LargoMin = r.Int16(Col::LongitudMin); });
  b.Paso([&] { F->Alto = r.Int32(Col::Alto); });
  b.Paso([&] { r.Texto(F->AccionENTER, Col::AccionENTER, "TABSIG"); });
  b.Paso([&] { r.Texto(F->Estilo, Col::Estilo, "NORMAL"); });
  b.Paso([&] { r.Texto(F->FormaGenerar, Col::FormaGenerar); });
  b.Paso([&] { r.Texto(F->Formula, Col::Formula); });
  b.Paso([&] { r.Texto(F->FormOrigen, Col::FormOrigen); });
  b.Paso([&] { r.Texto(F->TablaAct, Col::Tabla); });
  b.Paso([&] { r.Texto(F->CampoAct, Col::Campo); });
  b.Paso([&] { r.Texto(F->Origen, Col::Origen, "Index"); });

  b.Paso([&] {
    const std::string tipo = r.Texto(Col::Tipo, "TEXTOSL");
    if (const Impl::TipoVisto* visto = impl_->Tipo(tipo, Rutinas())) {
      F->vTipo = visto->mayus;  // what Tipo makes of it: upper-cased, with its separator
      F->SepTD = visto->sep;
    } else {
      F->Tipo(tipo);
    }
  });
  if (b.Prueba([&] { return F->Tipo() == "TEXTO"; })) b.Paso([&] { F->Tipo("TEXTOSL"); });
  b.Paso([&] { F->SepTD = SeparadorDeTipo(F->Tipo()); });
  b.Paso([&] {
    const Impl::TipoVisto* visto = impl_->Tipo(F->Tipo(), Rutinas());
    F->TipoEnum = visto ? visto->kind : Rutinas().MyTipo(F->Tipo());
  });

  b.Paso([&] { r.Texto(F->TipoOri, Col::B_TipoOrigen, "SQL"); });
  const bool sqlLeido = b.Paso([&] { r.Texto(F->SqlEL, Col::B_SQL); });
  // The same column of the same row: once read, its text is the one just kept.
  b.Paso([&] { F->SqlGL = sqlLeido ? F->SqlEL : r.Texto(Col::B_SQL); });
  b.Paso([&] { F->SqlColDep = r.Byte(Col::B_IdCampoDep); });
  b.Paso([&] { F->SqlColRet = r.Byte(Col::B_IdCampoDev); });
  b.Paso([&] { r.Texto(F->AnchoCols, Col::B_AnchoColumnas); });
  b.Paso([&] { F->CantCampos = r.Byte(Col::B_Cantcampos); });
  b.Paso([&] { F->Forzarlista = r.Logico(Col::B_ForzarLista); });

  b.Paso([&] {
    const Variant a = r.Valor(Col::Alineacion);
    if (a.IsNull())
      campos_rules::AlinearPorTipo(*F, F->TipoEnum);
    else
      campos_rules::Alinear(*F, ToDouble(a), F->TipoEnum);
  });

  b.Paso([&] { r.Texto(F->ValorPred, Col::ValorPredeterminado); });
  b.ResolverValorPred(Builder::Origen::Catalogo);

  b.Registrar(false);
  return b.resultado;
}

}  // namespace lum
