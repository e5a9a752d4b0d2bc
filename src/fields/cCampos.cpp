#include "lumapp/fields/cCampos.h"

#include <array>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <string_view>

#include "base/iso_dates.h"
#include "fields/campos_builder.h"
#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Regional.h"
#include "lumapp/base/Text.h"
#include "lumapp/base/TypeWords.h"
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

cCampos::cCampos()
    : rsg(std::make_shared<Recordset>()),
      Tbls(std::make_shared<TablasPrmt>()),
      impl_(std::make_unique<Impl>()) {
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

void cCampos::IdForm(const std::string& value) { impl_->idForm = value; }

namespace {
constexpr std::array<std::string_view, 6> kColumnasMapa = {"IndexC", "Tabla", "NomCampo",
                                                           "Campo",  "Tipo",  "Origen"};
}  // namespace

// The field map's columns by name, looked up once per field map (a recordset's columns cannot
// change while it is open).
Field& cCampos::Columna(size_t k) {
  Recordset& rs = Required(rsg);
  if (rsg != impl_->rsgVisto) {
    impl_->rsgVisto = rsg;
    for (size_t i = 0; i < kColumnasMapa.size(); ++i)
      impl_->colRsg[i] = rs.Fields().IndexOf(kColumnasMapa[i]);
  }
  // A map without the column fails as the lookup by name does (3265).
  return impl_->colRsg[k] >= 0 ? rs.Fields().Item(impl_->colRsg[k])
                               : rs.Fields().Item(kColumnasMapa[k]);
}

LumRutinas& cCampos::Rutinas() {
  if (!impl_->rutinas) impl_->rutinas = std::make_shared<LumRutinas>();
  return *impl_->rutinas;
}

cCampoPtr cCampos::Item(const Variant& vntIndexKey) const {
  try {
    // A numeric index is a position counted from 1, anything else a key. With three fields, 0 and
    // 4 both give null rather than a failure.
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
  if (!impl_->paresVivos) return ValorDef;
  const std::string_view* text = impl_->pares->Texto(Key);
  return text ? Variant(*text) : ValorDef;
}

// --- the configuration pairs

namespace {
// The order must follow the Clave enumeration, whose values index Pares::clave. The names must
// stay in lower case, because they are looked up unfolded among case-folded keys.
constexpr std::array<std::string_view, kClaves> kNombresClave = {
    "nomcampo",        "indexc",       "titulo",        "mensajebe",    "posicion",
    "anchotit",        "anchocmp",     "anchodes",      "alto",         "alin",
    "estilo",          "tipo",         "formato",       "valorpred",    "largomin",
    "formula",         "tabla",        "campo",         "origen",       "formorigen",
    "formagenerar",    "b_tipoorigen", "b_sql",         "b_idcampodep", "b_idcampodev",
    "b_anchocolumnas", "b_cantcampos", "b_forzarlista", "accionenter"};
}  // namespace

ParesConf::ParesConf() {
  static const auto ninguno = std::make_shared<const LineaNombres>();
  nombres = ninguno;
}

void ParesConf::Nombres(const std::string& strCfg) {
  if (strCfg == nombres->cfg && !nombres->primeraDe.empty()) return;
  // The last names lines worked out on this thread (a form's sections often share one).
  thread_local std::array<std::shared_ptr<const LineaNombres>, 4> vistas;
  thread_local size_t siguiente = 0;
  for (const auto& v : vistas)
    if (v && v->cfg == strCfg) {
      nombres = v;
      return;
    }
  auto n = std::make_shared<LineaNombres>();
  n->cfg = strCfg;
  for (const std::string& name : Split(strCfg, kNot)) {
    const std::string_view trimmed = Trim(name);
    const auto at = static_cast<int32_t>(n->primeraDe.size());
    n->primeraDe.push_back(
        trimmed.empty() ? -1 : n->primera.emplace(FoldCase(trimmed), at).first->second);
    if (n->primeraDe.back() != at) n->distintos = false;
  }
  for (size_t k = 0; k < kClaves; ++k) {
    auto it = n->primera.find(std::string(kNombresClave[k]));
    n->clave[k] = it == n->primera.end() ? -1 : it->second;
  }
  // Only a names line worked out whole is kept and shared.
  vistas[siguiente] = n;
  siguiente = (siguiente + 1) % vistas.size();
  nombres = std::move(n);
}

void ParesConf::Empezar(const std::string& strCmp) {
  partes.clear();
  valores.clear();  // nothing views the line before this one any more
  linea = strCmp;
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
  valores.assign(nombres->primeraDe.size(), std::string_view());
  presente.assign(nombres->primeraDe.size(), false);
}

void ParesConf::Conservar() {
  if (linea.data() == copia.data()) return;
  copia.assign(linea);
  const auto antes = reinterpret_cast<uintptr_t>(linea.data());
  const auto mover = [&](std::string_view& v) {
    const auto at = reinterpret_cast<uintptr_t>(v.data());
    if (at >= antes && at <= antes + linea.size())
      v = std::string_view(copia.data() + (at - antes), v.size());
  };
  for (std::string_view& v : partes) mover(v);
  for (std::string_view& v : valores) mover(v);
  linea = copia;
}

void ParesConf::Soltar() {
  linea = {};
  partes.clear();
  valores.clear();
}

void ParesConf::Agregar(size_t i) {
  const std::vector<int32_t>& primeraDe = nombres->primeraDe;
  if (i >= primeraDe.size()) Raise(err::SubscriptOutOfRange);
  const int32_t at = primeraDe[i];
  if (at < 0) return;
  if (presente[static_cast<size_t>(at)]) Raise(err::KeyExists);
  valores[static_cast<size_t>(at)] = Trim(partes[i]);
  presente[static_cast<size_t>(at)] = true;
}

void ParesConf::AgregarTodos() {
  // Every name is given once and none is blank: each pair lands at its own position (no
  // repeat to catch, so `presente`, which only Agregar reads, is left alone).
  for (size_t i = 0; i < partes.size(); ++i) valores[i] = Trim(partes[i]);
}

const std::string_view* ParesConf::Texto(std::string_view key) const {
  auto it = nombres->primera.find(FoldCase(key));
  return it == nombres->primera.end() ? nullptr : Texto(it->second);
}

// --- what the type words mean

namespace {
bool EsPalabraDeTipo(std::string_view n) {
  return n == "TEXTO" || n == "TEXTOSL" || n == "TEXTOML" || n == "NUMERO" || n == "FECHA" ||
         n == "HORA" || n == "FECHAHORA" || n == "LOGICO";
}
}  // namespace

// What Tipo and MyTipo make of a TIPO text, kept for the type words; nullptr for any other text
// (a kind given by number reads the regional decimal separator) and when the text cannot be
// worked out here (the member's own step then meets the failure).
const cCampos::Impl::TipoVisto* cCampos::Impl::Tipo(std::string_view texto, LumRutinas& r) {
  for (const TipoVisto& t : tipos)
    if (t.texto == texto) return &t;
  if (tipos.size() >= 16) return nullptr;
  try {
    std::string mayus = Upper(texto);
    if (!EsPalabraDeTipo(mayus)) return nullptr;
    const cTipoD kind = r.MyTipo(mayus);
    std::string sep = SeparadorDeTipo(mayus);
    tipos.reserve(16);  // what was handed out stays where it is
    tipos.push_back({std::string(texto), std::move(mayus), std::move(sep), kind});
  } catch (const std::exception&) {
    return nullptr;
  }
  return &tipos.back();
}

bool cCampos::ExisteCmp(const std::string& Nombre, cCampoPtr& Cmp) const {
  cCampoPtr found = Item(impl_->idForm + "-" + Nombre);
  if (!found) return false;
  Cmp = std::move(found);
  return true;
}

bool cCampos::ExisteCmp(const std::string& Nombre) const {
  return Item(impl_->idForm + "-" + Nombre) != nullptr;
}

// --- the builders' shared steps

cCampos::Builder::Builder(cCampos& owner, bool traps) : c(owner), trampa_(Trap::ThreeWay(traps)) {
  // A repeated key is a notice, after which the build goes on with the next member.
  trampa_.On(err::KeyExists, [this](const Failure&) {
    const std::string id = F ? F->ID() : std::string();
    CurrentDialogs().MessageBox("El Campo << " + id + " >> Esta repetido", MsgBoxButtons::OK,
                                MsgBoxIcon::None, "");
  });
}

void cCampos::Builder::Registrar(bool soltarPares) {
  Paso([this] { c.campos_.Add(F, F->ID()); });
  if (soltarPares) Paso([this] { c.impl_->paresVivos = false; });
  Paso([this] { resultado = F; });
  if (Prueba([this] { return !F->TablaAct.empty() && !F->CampoAct.empty(); })) {
    Paso([this] { Required(c.rsg).AddNew(); });
    Paso([this] { c.Columna(0).Value(Variant(static_cast<int32_t>(F->Index))); });
    Paso([this] { c.Columna(1).WriteText(F->TablaAct); });
    Paso([this] { c.Columna(2).WriteText(F->Nombre); });
    Paso([this] { c.Columna(3).WriteText(F->CampoAct); });
    Paso([this] { c.Columna(4).WriteText(F->Tipo()); });
    Paso([this] { c.Columna(5).WriteText(F->Origen); });
    Paso([this] { Required(c.rsg).Update(); });
  }
  if (Prueba([this] {
        return EqualsNoCase(F->Origen, "LLAVE") || EqualsNoCase(F->Origen, "LLAVECOMB");
      }))
    Paso([this] { Required(c.Tbls).Add(F->TablaAct, F->Nombre, F->SepTD); });
}

// --- the rules both builders share

namespace campos_rules {

// Sets the grid's alignment and the field's own together so that they agree: numbers right, dates
// and times centred, any other kind left.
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

// Code 9 follows the kind. Codes 3 to 8 go to the grid as they are, while the field gets only the
// matching side: 7 gives grid 7 and Der, 4 gives grid 4 and Cen. The comparison is exact, so 0,
// 1.5 or an unknown code falls to the left.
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

// The text of a date as a Variant shows it. The fields of a section ask for the same time of day
// and the same session date over and over, so the last texts written are kept per thread with
// the date and the regional patterns they were written with (the text depends on nothing else).
const std::string& TextoDeFecha(Date d) {
  struct Hecho {
    double serial = 0;
    std::string fecha, hora;  // ShortDate and TimeFormat when written
    std::string texto;
    bool usado = false;
  };
  thread_local std::array<Hecho, 2> hechos;
  thread_local size_t siguiente = 0;
  const Regional& r = Regional::Current();
  for (Hecho& h : hechos)
    if (h.usado && h.serial == d.Serial() && h.hora == r.TimeFormat && h.fecha == r.ShortDate)
      return h.texto;
  Hecho& h = hechos[siguiente];
  siguiente = (siguiente + 1) % hechos.size();
  h.usado = false;  // until every part is written
  h.texto = DateText(d);
  h.serial = d.Serial();
  h.fecha = r.ShortDate;
  h.hora = r.TimeFormat;
  h.usado = true;
  return h.texto;
}
}  // namespace

std::string HoraActualTexto() {
  const CivilDateTime c = Ahora();
  return TextoDeFecha(Date::FromParts(1899, 12, 30, c.hour, c.minute, c.second));
}

std::string FechaActualTexto() {
  const CivilDateTime c = Ahora();
  return TextoDeFecha(Date::FromParts(c.year, c.month, c.day));
}

namespace {
// "YYYY-MM-DD hh:mm:ss" on a 24-hour clock, whatever the regional settings.
std::string FechaHoraIso() { return IsoDateTime(Ahora()); }

std::string FechaSesionTexto() { return TextoDeFecha(Session().FECHAPROG); }
}  // namespace

}  // namespace campos_rules

void cCampos::Builder::ResolverValorPred(Origen from) {
  using namespace campos_rules;
  using namespace std::string_view_literals;
  Builder& b = *this;
  const bool texto = from == Origen::Texto;
  if (b.Prueba([&b] { return b.F->ValorPred.empty(); })) {
    // Defaults by type: the session date, the time of day, false; nothing for text.
    // The builders write Tipo through cCampo::Tipo, which upper-cases it; the steps below do not
    // change it.
    std::string_view tipo;
    b.Paso([&] { tipo = b.F->Tipo(); });
    switch (TypeWordKind(tipo)) {
      case TextKind::Number:
        b.Paso([&b] { b.F->ValorPred = "0"; });
        break;
      case TextKind::Date:
        b.Paso([&b] { b.F->ValorPred = FechaSesionTexto(); });
        b.Paso([&b] { b.F->VariableVP = "@FECHASESION"; });
        break;
      case TextKind::Time:
        b.Paso([&b] { b.F->ValorPred = HoraActualTexto(); });
        b.Paso([&] { b.F->VariableVP = texto ? "@HORA" : "@TIME"; });
        break;
      case TextKind::DateTime:
        b.Paso([&] {
          b.F->ValorPred = texto ? FechaHoraIso() : FechaActualTexto() + " " + HoraActualTexto();
        });
        b.Paso([&] { b.F->VariableVP = texto ? "@FECHAHORA" : "@DATETIME"; });
        break;
      case TextKind::Boolean:
        b.Paso([&b] { b.F->ValorPred = Variant(false).ToText(); });
        break;
      case TextKind::Text:
        break;
    }
    return;
  }
  if (!b.Prueba([&b] { return b.F->ValorPred.front() == '@'; })) return;
  std::string token;
  b.Paso([&] { token = Upper(b.F->ValorPred); });
  if (token == "@MES") {
    b.Paso([&b] { b.F->ValorPred = Session().MESABIERTO; });
    b.Paso([&b] { b.F->VariableVP = "@MES"; });
  } else if (token == "@PUESTO") {
    b.Paso([&b] { b.F->ValorPred = std::to_string(static_cast<int>(Session().PUESTO)); });
    b.Paso([&b] { b.F->VariableVP = "@PUESTO"; });
  } else if (token == "@FECHAPROG" || token == "@FECHASESION") {
    b.Paso([&b] { b.F->ValorPred = FechaSesionTexto(); });
    b.Paso([&b] { b.F->VariableVP = "@FECHASESION"; });
  } else if (texto && token == "@HORA") {
    b.Paso([&b] { b.F->ValorPred = HoraActualTexto(); });
    b.Paso([&b] { b.F->VariableVP = "@HORA"; });
  } else if (texto && token == "@FECHAHORA") {
    b.Paso([&b] { b.F->ValorPred = FechaActualTexto() + " " + HoraActualTexto(); });
    b.Paso([&b] { b.F->VariableVP = "@FECHAHORA"; });
  }
}

}  // namespace lum
