#include "lumapp/fields/cCampos.h"

#include <array>
#include <cstdio>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <string_view>

#include "fields/campos_builder.h"
#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Regional.h"
#include "lumapp/base/Text.h"
#include "lumapp/routines/Dialogs.h"
#include "lumapp/routines/LumRutinas.h"
#include "lumapp/state/SessionState.h"

namespace lum {

namespace {
// VB's "Object variable not set": the host replaced rsg or Tbls with nothing.

Recordset& Required(const RecordsetPtr& p) {
  if (!p) Raise(err::ObjectNotSet);
  return *p;
}
TablasPrmt& Required(const TablasPrmtPtr& p) {
  if (!p) Raise(err::ObjectNotSet);
  return *p;
}
}  // namespace

cCampos::cCampos() : rsg(std::make_shared<Recordset>()), Tbls(std::make_shared<TablasPrmt>()) {
  lum::Fields& f = rsg->Fields();
  f.Append("IndexC", adInteger, 0, adFldUnspecified);
  f.Append("Tabla", adVarChar, 30, adFldUnspecified);
  f.Append("NomCampo", adVarChar, 30, adFldUnspecified);
  f.Append("Campo", adVarChar, 30, adFldUnspecified);
  f.Append("Tipo", adVarChar, 30, adFldUnspecified);
  f.Append("Origen", adVarChar, 20, adFldUnspecified);
  f.Append("Separador", adVarChar, 1, adFldUnspecified);
  rsg->Open();
}

cCampos::~cCampos() = default;

namespace {
constexpr std::array<std::string_view, 6> kColumnasMapa = {"IndexC", "Tabla", "NomCampo",
                                                           "Campo",  "Tipo",  "Origen"};
}  // namespace

// The field map's columns by name, looked up once per field map (a recordset's columns cannot
// change while it is open).
Field& cCampos::Columna(size_t k) {
  Recordset& rs = Required(rsg);
  if (rsg != rsgVisto_) {
    rsgVisto_ = rsg;
    for (size_t i = 0; i < kColumnasMapa.size(); ++i)
      colRsg_[i] = rs.Fields().IndexOf(kColumnasMapa[i]);
  }
  // A map without the column fails as the lookup by name does (3265).
  return colRsg_[k] >= 0 ? rs.Fields().Item(colRsg_[k]) : rs.Fields().Item(kColumnasMapa[k]);
}

LumRutinas& cCampos::Rutinas() {
  if (!rutinas_) rutinas_ = std::make_shared<LumRutinas>();
  return *rutinas_;
}

cCampoPtr cCampos::Item(const Variant& vntIndexKey) const {
  try {
    if (vntIndexKey.IsNumeric()) {
      const int32_t position = ToInt32(vntIndexKey);
      if (position < 1 || position > campos_.Count()) return nullptr;
      return campos_.Item(position);
    }
    const int32_t at = campos_.PositionOf(ToText(vntIndexKey));
    return at == 0 ? nullptr : campos_.Item(at);
  } catch (const Failure&) {
    return nullptr;  // an index without a text form, or a position that does not convert
  }
}

void cCampos::Renove(const Variant& ID) {
  try {
    campos_.Remove(ID);
  } catch (const Failure&) {
    // Removing what is not there does nothing.
  }
}

void cCampos::RenoveAll(const Variant&) { campos_.Clear(); }

void cCampos::Add(const cCampoPtr& ID, const std::string& Key) { campos_.Add(ID, Key); }

Variant cCampos::ValorItem(const std::string& Key, const Variant& ValorDef) const {
  if (!paresVivos_) return ValorDef;
  const std::string_view* text = pares_->Texto(Key);
  return text ? Variant(*text) : ValorDef;
}

// --- the configuration pairs

namespace {
constexpr std::array<std::string_view, kClaves> kNombresClave = {
    "nomcampo",        "indexc",       "titulo",        "mensajebe",    "posicion",
    "anchotit",        "anchocmp",     "anchodes",      "alto",         "alin",
    "estilo",          "tipo",         "formato",       "valorpred",    "largomin",
    "formula",         "tabla",        "campo",         "origen",       "formorigen",
    "formagenerar",    "b_tipoorigen", "b_sql",         "b_idcampodep", "b_idcampodev",
    "b_anchocolumnas", "b_cantcampos", "b_forzarlista", "accionenter"};
}  // namespace

void cCampos::Pares::Nombres(const std::string& strCfg) {
  if (strCfg == cfg && !firstOf.empty()) return;
  cfg = strCfg;
  firstOf.clear();
  first.clear();
  distintos = true;
  for (const std::string& name : Split(strCfg, kNot)) {
    const std::string_view trimmed = Trim(name);
    const auto at = static_cast<int32_t>(firstOf.size());
    firstOf.push_back(trimmed.empty() ? -1 : first.emplace(FoldCase(trimmed), at).first->second);
    if (firstOf.back() != at) distintos = false;
  }
  for (size_t k = 0; k < kClaves; ++k) {
    auto it = first.find(std::string(kNombresClave[k]));
    clave[k] = it == first.end() ? -1 : it->second;
  }
}

void cCampos::Pares::Empezar(const std::string& strCmp) {
  // One copy of the line (the pairs outlive the call after an abort); the pieces are views.
  linea = strCmp;
  partes.clear();
  // "¬" is C2 AC in UTF-8. The pieces are short, so the line is scanned for C2 sixteen bytes at a
  // time rather than searched once per piece.
  const char* const p = linea.data();
  const size_t n = linea.size();
  size_t start = 0;
  const auto at = [&](size_t i) {
    if (i + 1 < n && p[i + 1] == '\xAC') {
      partes.emplace_back(p + start, i - start);
      start = i + 2;
    }
  };
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i c2 = _mm_set1_epi8('\xC2');
  for (; i + 16 <= n; i += 16) {
    auto mask = static_cast<uint32_t>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), c2)));
    for (; mask; mask &= mask - 1) at(i + static_cast<size_t>(__builtin_ctz(mask)));
  }
#endif
  for (; i < n; ++i)
    if (p[i] == '\xC2') at(i);
  partes.emplace_back(p + start, n - start);
  valores.assign(firstOf.size(), std::string_view());
  presente.assign(firstOf.size(), false);
}

void cCampos::Pares::Agregar(size_t i) {
  if (i >= firstOf.size()) Raise(err::SubscriptOutOfRange);
  const int32_t at = firstOf[i];
  if (at < 0) return;
  if (presente[static_cast<size_t>(at)]) Raise(err::KeyExists);
  valores[static_cast<size_t>(at)] = Trim(partes[i]);
  presente[static_cast<size_t>(at)] = true;
}

void cCampos::Pares::AgregarTodos() {
  // Every name is given once and none is blank: each pair lands at its own position (no
  // repeat to catch, so `presente`, which only Agregar reads, is left alone).
  for (size_t i = 0; i < partes.size(); ++i) valores[i] = Trim(partes[i]);
}

const std::string_view* cCampos::Pares::Texto(std::string_view key) const {
  auto it = first.find(FoldCase(key));
  return it == first.end() ? nullptr : Texto(it->second);
}

bool cCampos::ExisteCmp(const std::string& Nombre, cCampoPtr& Cmp) const {
  cCampoPtr found = Item(idForm_ + "-" + Nombre);
  if (!found) return false;
  Cmp = std::move(found);
  return true;
}

bool cCampos::ExisteCmp(const std::string& Nombre) const {
  return Item(idForm_ + "-" + Nombre) != nullptr;
}

// --- the builders' shared steps

cCampos::Builder::Builder(cCampos& owner, bool traps)
    : c(owner), trap_(Trap::ThreeWay(traps)) {
  // A repeated key is a notice, after which the build goes on with the next member.
  trap_.On(err::KeyExists, [this](const Failure&) {
    const std::string id = F ? F->ID() : std::string();
    CurrentDialogs().MessageBox("El Campo << " + id + " >> Esta repetido", MsgBoxButtons::OK,
                                MsgBoxIcon::None, "");
  });
}

void cCampos::Builder::Register(bool dropPairs) {
  Step([this] { c.campos_.Add(F, F->ID()); });
  if (dropPairs) Step([this] { c.paresVivos_ = false; });
  Step([this] { result = F; });
  if (Test([this] { return !F->TablaAct.empty() && !F->CampoAct.empty(); })) {
    Step([this] { Required(c.rsg).AddNew(); });
    Step([this] { c.Columna(0).Value(Variant(static_cast<int32_t>(F->Index))); });
    Step([this] { c.Columna(1).Value(Variant(F->TablaAct)); });
    Step([this] { c.Columna(2).Value(Variant(F->Nombre)); });
    Step([this] { c.Columna(3).Value(Variant(F->CampoAct)); });
    Step([this] { c.Columna(4).Value(Variant(F->Tipo())); });
    Step([this] { c.Columna(5).Value(Variant(F->Origen)); });
    Step([this] { Required(c.rsg).Update(); });
  }
  if (Test([this] {
        return EqualsNoCase(F->Origen, "LLAVE") || EqualsNoCase(F->Origen, "LLAVECOMB");
      }))
    Step([this] { Required(c.Tbls).Add(F->TablaAct, F->Nombre, F->SepTD); });
}

// --- the rules both builders share

namespace campos_rules {

void AlinearPorTipo(cCampo& f, cTipoD kind) {
  switch (kind) {
    case cTipoD::Numero:
      f.AlineacionGrid = static_cast<int16_t>(cAlineacion::flexAlignRightCenter);
      f.Alineacion = static_cast<int16_t>(AlinType::Der);
      break;
    case cTipoD::Fecha:
    case cTipoD::Hora:
      f.AlineacionGrid = static_cast<int16_t>(cAlineacion::flexAlignCenterCenter);
      f.Alineacion = static_cast<int16_t>(AlinType::Cen);
      break;
    default:
      f.AlineacionGrid = static_cast<int16_t>(cAlineacion::flexAlignLeftCenter);
      f.Alineacion = static_cast<int16_t>(AlinType::Izq);
      break;
  }
}

void Alinear(cCampo& f, double a, cTipoD kind) {
  if (a == 9) {
    AlinearPorTipo(f, kind);
  } else if (a == 1) {
    f.AlineacionGrid = static_cast<int16_t>(cAlineacion::flexAlignRightCenter);
    f.Alineacion = static_cast<int16_t>(AlinType::Der);
  } else if (a == 2) {
    f.AlineacionGrid = static_cast<int16_t>(cAlineacion::flexAlignCenterCenter);
    f.Alineacion = static_cast<int16_t>(AlinType::Cen);
  } else if (a == 6 || a == 7 || a == 8) {
    f.AlineacionGrid = static_cast<int16_t>(a);
    f.Alineacion = static_cast<int16_t>(AlinType::Der);
  } else if (a == 3 || a == 4 || a == 5) {
    f.AlineacionGrid = static_cast<int16_t>(a);
    f.Alineacion = static_cast<int16_t>(AlinType::Cen);
  } else {
    f.AlineacionGrid = static_cast<int16_t>(cAlineacion::flexAlignLeftCenter);
    f.Alineacion = static_cast<int16_t>(AlinType::Izq);
  }
}

namespace {
CivilDateTime Ahora() { return Clock::Now().Parts(); }

std::string Dos(int32_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", static_cast<int>(v));
  return buf;
}
}  // namespace

std::string HoraActualTexto() {
  const CivilDateTime c = Ahora();
  return Variant(Date::FromParts(1899, 12, 30, c.hour, c.minute, c.second)).ToText();
}

std::string FechaActualTexto() {
  const CivilDateTime c = Ahora();
  return Variant(Date::FromParts(c.year, c.month, c.day)).ToText();
}

namespace {
// "YYYY-MM-DD hh:mm:ss" on a 24-hour clock, whatever the regional settings.
std::string FechaHoraIso() {
  const CivilDateTime c = Ahora();
  std::string out = std::to_string(c.year);
  if (out.size() < 4) out.insert(0, 4 - out.size(), '0');
  out += '-' + Dos(c.month) + '-' + Dos(c.day) + ' ' + Dos(c.hour) + ':' + Dos(c.minute) + ':' +
         Dos(c.second);
  return out;
}

std::string FechaSesionTexto() { return Variant(Session().FECHAPROG).ToText(); }
}  // namespace

}  // namespace campos_rules

void cCampos::Builder::ResolverValorPred(Origen from) {
  using namespace campos_rules;
  Builder& b = *this;
  const bool texto = from == Origen::Texto;
  if (b.Test([&b] { return b.F->ValorPred.empty(); })) {
    // Defaults by type: the session date, the time of day, false; nothing for text.
    std::string tipo;  // the builders write Tipo through cCampo::Tipo, which upper-cases it
    b.Step([&] { tipo = b.F->Tipo(); });
    if (tipo == "NUMERO") {
      b.Step([&b] { b.F->ValorPred = "0"; });
    } else if (tipo == "FECHA") {
      b.Step([&b] { b.F->ValorPred = FechaSesionTexto(); });
      b.Step([&b] { b.F->VariableVP = "@FECHASESION"; });
    } else if (tipo == "HORA") {
      b.Step([&b] { b.F->ValorPred = HoraActualTexto(); });
      b.Step([&] { b.F->VariableVP = texto ? "@HORA" : "@TIME"; });
    } else if (tipo == "FECHAHORA") {
      b.Step([&] {
        b.F->ValorPred = texto ? FechaHoraIso() : FechaActualTexto() + " " + HoraActualTexto();
      });
      b.Step([&] { b.F->VariableVP = texto ? "@FECHAHORA" : "@DATETIME"; });
    } else if (tipo == "LOGICO") {
      b.Step([&b] { b.F->ValorPred = Variant(false).ToText(); });
    }
    return;
  }
  if (!b.Test([&b] { return b.F->ValorPred.front() == '@'; })) return;
  std::string token;
  b.Step([&] { token = Upper(b.F->ValorPred); });
  if (token == "@MES") {
    b.Step([&b] { b.F->ValorPred = Session().MESABIERTO; });
    b.Step([&b] { b.F->VariableVP = "@MES"; });
  } else if (token == "@PUESTO") {
    b.Step([&b] { b.F->ValorPred = std::to_string(static_cast<int>(Session().PUESTO)); });
    b.Step([&b] { b.F->VariableVP = "@PUESTO"; });
  } else if (token == "@FECHAPROG" || token == "@FECHASESION") {
    b.Step([&b] { b.F->ValorPred = FechaSesionTexto(); });
    b.Step([&b] { b.F->VariableVP = "@FECHASESION"; });
  } else if (texto && token == "@HORA") {
    b.Step([&b] { b.F->ValorPred = HoraActualTexto(); });
    b.Step([&b] { b.F->VariableVP = "@HORA"; });
  } else if (texto && token == "@FECHAHORA") {
    b.Step([&b] { b.F->ValorPred = FechaActualTexto() + " " + HoraActualTexto(); });
    b.Step([&b] { b.F->VariableVP = "@FECHAHORA"; });
  }
}

}  // namespace lum
