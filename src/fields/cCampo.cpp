#include "lumapp/fields/cCampo.h"

#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/base/TypeWords.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace lum {

void cCampo::ID(const std::string& value) {
  if (idSet_) return;
  idSet_ = true;
  id_ = value;
}

void cCampo::IndexCmp(int16_t value) {
  if (indexCmpSet_) return;
  indexCmpSet_ = true;
  indexCmp_ = value;
}

namespace {
// The piece of `text` before the first `sep` (all of it when there is none); `rest` gets what
// follows the separator, and `more` whether there was one. The pieces are a few bytes long, so
// they are walked here rather than searched through memchr.
std::string_view Cut(std::string_view text, char sep, std::string_view& rest, bool& more) {
  size_t at = 0;
  while (at < text.size() && text[at] != sep) ++at;
  more = at < text.size();
  rest = more ? text.substr(at + 1) : std::string_view();
  return text.substr(0, at);
}

// Val of a piece: plain digits, the usual case, read here.
double ValorDe(std::string_view t) {
  if (!t.empty() && t.size() <= 15) {
    int64_t v = 0;
    bool digits = true;
    for (const char c : t) {
      if (c < '0' || c > '9') {
        digits = false;
        break;
      }
      v = v * 10 + (c - '0');
    }
    if (digits) return static_cast<double>(v);
  }
  return Val(t);
}

// A percentage as Single: what ToSingle gives the number (overflow 6 beyond Single's range).
float Sencillo(double d) {
  if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) Raise(err::Overflow);
  return static_cast<float>(d);
}
}  // namespace

void cCampo::Posicion(const std::string& text) {
  const std::string_view trimmed = Trim(text);
  if (trimmed.empty()) return;
  PosCol.assign(trimmed);
  std::string_view rest;
  bool more = false;
  const std::string_view fitting = Trim(Cut(trimmed, ':', rest, more));
  if (fitting.empty())
    Ajuste.assign(1, 'N');
  else
    Ajuste.assign(fitting);
  if (!more) {  // no row part: Fila keeps its value
    PorcentPosX = -1;
    PorcentAncho = -1;
    return;
  }
  const std::string_view row = Cut(rest, ':', rest, more);
  Fila = RoundToByte(ValorDe(Trim(row)));
  if (!more) {
    PorcentPosX = -1;
    PorcentAncho = -1;
    return;
  }
  // Parts after the third and pieces after the second are ignored.
  const std::string_view place = Trim(Cut(rest, ':', rest, more));
  std::string_view width;
  const std::string_view x = Cut(place, '-', width, more);
  PorcentPosX = Sencillo(ValorDe(Trim(x)));
  if (more) PorcentAncho = Sencillo(ValorDe(Trim(Cut(width, '-', rest, more))));
}

// Text, date and time words are written between quotes; numbers, Booleans and words of no entry
// are not.
std::string SeparadorDeTipo(const std::string& upperName) {
  const TypeWord* w = FindTypeWord(upperName);
  const bool quoted = w && w->kind != TextKind::Number && w->kind != TextKind::Boolean;
  return quoted ? "'" : std::string();
}

void cCampo::Tipo(const std::string& name) {
  vTipo = Upper(name);
  SepTD = SeparadorDeTipo(vTipo);
}

void cCampo::Inicializar() {
  valorAnterior_ = Variant(ValorPred);
  FueModificado = false;
}

}  // namespace lum

namespace lum {

TextKind cCampo::Clase() const { return TypeWordKind(vTipo); }

namespace {

bool TextoVacio(const Variant& v) {
  return v.IsEmpty() || v.IsNull() || (v.IsText() && Trim(v.Text()).empty());
}

// The plain forms: a number with "." and a date as ISO (or as the regional settings read it).
bool Plano(TextKind k, const std::string& t, Variant& out) {
  if (k == TextKind::Number) {
    double d = 0;
    if (!ReadPlainNumber(t, d) || !std::isfinite(d)) return false;
    out = Variant(d);
    return true;
  }
  if (k == TextKind::Date || k == TextKind::Time || k == TextKind::DateTime) {
    try {
      out = Variant(ParseDate(t));
      return true;
    } catch (const Failure&) {
      return false;
    }
  }
  return false;
}

bool Leido(const cCampo& c, TextKind k, const std::string& t, Variant& out) {
  switch (k) {
    case TextKind::Number: {
      double d = 0;
      if (!ReadNumber(t, d)) return false;
      out = Variant(d);
      return true;
    }
    case TextKind::Date:
    case TextKind::Time:
    case TextKind::DateTime: {
      Date d;
      if (!ReadDate(t, c.Formato, k, d)) return false;
      out = Variant(d);
      return true;
    }
    case TextKind::Boolean: {
      bool b = false;
      if (!ReadBoolean(t, b)) return false;
      out = Variant(b);
      return true;
    }
    case TextKind::Text: out = Variant(t); return true;
  }
  return false;
}

const char* QueEs(TextKind k) {
  switch (k) {
    case TextKind::Number: return "un número válido";
    case TextKind::Date: return "una fecha válida";
    case TextKind::Time: return "una hora válida";
    case TextKind::DateTime: return "una fecha y hora válidas";
    case TextKind::Boolean: return "Sí o No";
    case TextKind::Text: return "un texto";
  }
  return "";
}

}  // namespace

std::string cCampo::Mostrar(const Variant& v) const {
  if (v.IsNull() || v.IsEmpty()) return {};
  const TextKind k = Clase();
  const Variant t = v.IsText() ? Tipar(v) : v;
  if (t.IsText()) return t.Text();  // a text the field's type does not read: as it is
  try {
    switch (k) {
      case TextKind::Number: return FormatNumber(ToDouble(t), Formato);
      case TextKind::Date:
      case TextKind::Time:
      case TextKind::DateTime: {
        const Date d = ToDate(t);
        // A date field holding a time shows it too: nothing of the value is hidden.
        return FormatDate(d, Formato, k == TextKind::Date && d.HasTime() ? TextKind::DateTime : k);
      }
      case TextKind::Boolean: return ToBoolean(t) ? "Sí" : "No";
      case TextKind::Text: break;
    }
  } catch (const Failure&) {
  }
  return v.ToText();
}

Variant cCampo::Tipar(const Variant& v) const {
  if (!v.IsText()) return v;
  const TextKind k = Clase();
  if (k == TextKind::Text || TextoVacio(v)) return v;
  Variant out;
  if (Leido(*this, k, v.Text(), out) || Plano(k, v.Text(), out)) return out;
  return v;
}

Variant cCampo::Leer(const std::string& Texto) const {
  const TextKind k = Clase();
  if (k != TextKind::Text && Trim(Texto).empty()) return Variant(std::string());
  Variant out;
  if (Leido(*this, k, Texto, out)) return out;
  std::string msg = "«" + Rotulo() + "»: \"" + Texto + "\" no es " + QueEs(k);
  if (!Formato.empty() && k != TextKind::Number && k != TextKind::Boolean) msg += " (" + Formato + ")";
  Raise(err::TypeMismatch, msg);
}

void cCampo::Teclear(const std::string& Texto) {
  ValorActual(Leer(Texto));
  Tecleado = true;
}

}  // namespace lum
