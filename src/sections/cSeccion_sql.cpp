// cSeccion: the INSERT/UPDATE statements of a record (GenerarScript, GenerarSQL) and the
// formula filler (FormulaRemVal).
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/base/TypeWords.h"
#include "lumapp/contracts/SqlLiterals.h"
#include "lumapp/routines/Dialogs.h"
#include "lumapp/sections/NumeroSQL.h"
#include "lumapp/sections/cSeccion.h"
#include "sections/literal.h"
#include "sections/logico.h"

namespace lum {

namespace {

constexpr const char* kErrorMetadatos = "Hay un error en el metadatos de este formulario";

// Type words are ASCII: compared without a case-folding library call (Tipo keeps them
// upper-cased, so the exact comparison nearly always decides).
bool IgualPlegada(std::string_view text, std::string_view upperWord) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i] >= 'a' && text[i] <= 'z' ? char(text[i] - 'a' + 'A') : text[i];
    if (c != upperWord[i]) return false;
  }
  return true;
}

bool EsPalabra(std::string_view text, std::string_view upperWord) {
  if (text.size() != upperWord.size()) return false;
  return text == upperWord || IgualPlegada(text, upperWord);
}

// The kind of a type word ignoring ASCII letter case; the text words, and any word the library
// does not know, are text. It runs per field per statement: Tipo keeps the word upper-cased, so
// the exact comparison nearly always decides.
TextKind ClaseDe(std::string_view tipo) {
  const TypeWord* w = FindTypeWord(tipo);
  if (!w) w = FindTypeWord(tipo, IgualPlegada);
  return w ? w->kind : TextKind::Text;
}

bool EsTextoVacio(const Variant& v) { return v.IsEmpty() || (v.IsText() && v.Text().empty()); }

// The literal of a value for a column of its kind, written through the one literal writer. Null
// has no literal (94); a number, date or Boolean that the value is not fails with 13.
void Literal(std::string& out, TextKind clase, const Variant& v) {
  if (v.IsNull()) Raise(err::InvalidUseOfNull);
  switch (clase) {
    case TextKind::Text:
      if (v.IsText()) return AppendSqlText(out, v.Text());
      return AppendSqlText(out, ToText(v));
    case TextKind::Number: {
      thread_local std::string numero;
      if (v.IsText()) {
        if (!NumeroLegible(v.Text())) {
          RaiseBecause(err::TypeMismatch,
                       "\"" + (IsValidUtf8(v.Text()) ? v.Text() : "?") + "\" is not a number");
        }
        NumeroSQL(v.Text(), numero);
      } else {
        if (v.IsNumeric() && !std::isfinite(ToDouble(v))) Raise(err::Overflow);
        NumeroSQL(ToText(v), numero);
      }
      return AppendSqlNumber(out, numero);
    }
    case TextKind::Boolean:
      out += SqlBoolean(logico::Valor(v));
      return;
    case TextKind::Date:
    case TextKind::Time:
    case TextKind::DateTime: {
      if (EsTextoVacio(v)) RaiseBecause(err::TypeMismatch, "an empty value is not a date");
      const Date d = ToDate(v);
      if (clase == TextKind::Date) return AppendSqlDate(out, d);
      if (clase == TextKind::Time) return AppendSqlTime(out, d);
      return AppendSqlDateTime(out, d);
    }
  }
}

}  // namespace

void seccion::LiteralDeCampo(std::string& out, const cCampo& f, const Variant& v) {
  Literal(out, ClaseDe(f.Tipo()), v);
}

namespace {

// A failure while writing a field's value names the field and its table.
template <class Fn>
void DelCampo(const cCampo& f, std::string_view tabla, Fn&& escribir) {
  try {
    escribir();
  } catch (const Failure& e) {
    throw Failure(e.Number(), e.Description() + " (field " + f.Nombre + " of table " +
                                  std::string(tabla) + "; no statement was made)");
  }
}

void Separar(std::string& out, bool& primero, std::string_view sep) {
  if (!primero) out += sep;
  primero = false;
}

Variant Texto(const Variant& v) { return v.IsNull() ? Variant(std::string()) : v; }

}  // namespace

// The field map resolved once into tables, their rows and the fields those rows name.
struct cSeccion::Mapa {
  struct Fila {
    cCampoPtr campo;        // the field of that name; none when the section has no such field
    std::string nombre;     // NomCampo
    std::string columna;    // Campo
    bool llave = false;     // Origen begins with LLAVE
  };
  struct Tabla {
    std::string plegada;  // the table name folded for comparison
    std::vector<Fila> filas;
    std::vector<size_t> llaves;  // positions in filas of the key rows
    mutable size_t largo = 0;    // length of the table's last statement, to reserve
  };

  // What the resolution was made from: another map, a grown one or a changed field list makes it
  // stale (the builders only ever append to the field map).
  const Recordset* rsg = nullptr;
  int32_t filasRsg = -1;
  const cCampos* campos = nullptr;
  std::vector<const cCampo*> lista;  // the field list, in order

  std::vector<Tabla> tablas;
  bool hayLlaves = false;

  const Tabla* Buscar(std::string_view tabla) const {
    const std::string plegada = FoldCase(tabla);
    for (const Tabla& t : tablas)
      if (t.plegada == plegada) return &t;
    return nullptr;
  }

  bool Vigente(const RecordsetPtr& mapa, cCampos& cs) const {
    if (mapa.get() != rsg || &cs != campos || size_t(cs.Count()) != lista.size() ||
        mapa->RecordCount() != filasRsg)
      return false;
    // One pass in order over the whole list, cheaper than looking up the fields the rows name.
    const cCampo* const* antes = lista.data();
    for (const cCampoPtr& f : cs.Items())
      if (f.get() != *antes++) return false;
    return true;
  }
};

const cSeccion::Mapa& cSeccion::MapaDeCampos() {
  cCampos& cs = *Campos();
  const RecordsetPtr& rsg = cs.rsg;
  if (!rsg) Raise(err::ObjectNotSet);
  if (mapa_ && mapa_->Vigente(rsg, cs)) return *mapa_;

  auto m = std::make_shared<Mapa>();
  m->rsg = rsg.get();
  m->filasRsg = rsg->RecordCount();
  m->campos = &cs;
  m->lista.reserve(size_t(cs.Count()));
  for (const cCampoPtr& f : cs.Items()) m->lista.push_back(f.get());

  // Fields by name; of two fields of one name the first one is taken.
  std::unordered_map<std::string, int32_t> porNombre;
  for (int32_t i = 1; i <= cs.Count(); ++i) porNombre.emplace(FoldCase(cs.Item(i)->Nombre), i);

  // A clone reads every row without moving the host's position or seeing its filter.
  const RecordsetPtr copia = rsg->Clone();
  Fields& cols = copia->Fields();
  Field& tabla = cols[std::string_view("Tabla")];
  Field& nomCampo = cols[std::string_view("NomCampo")];
  Field& campo = cols[std::string_view("Campo")];
  Field& origen = cols[std::string_view("Origen")];
  for (; !copia->Eof(); copia->MoveNext()) {
    const std::string nombreTabla = ToText(Texto(tabla.Value()));
    if (nombreTabla.empty()) continue;
    Mapa::Fila fila;
    fila.nombre = ToText(Texto(nomCampo.Value()));
    fila.columna = ToText(Texto(campo.Value()));
    const std::string o = ToText(Texto(origen.Value()));
    fila.llave = o.size() >= 5 && EsPalabra(std::string_view(o).substr(0, 5), "LLAVE");
    if (auto it = porNombre.find(FoldCase(fila.nombre)); it != porNombre.end()) {
      fila.campo = cs.Item(it->second);
    }
    const std::string plegada = FoldCase(nombreTabla);
    Mapa::Tabla* t = nullptr;
    for (Mapa::Tabla& x : m->tablas)
      if (x.plegada == plegada) t = &x;
    if (!t) t = &m->tablas.emplace_back(Mapa::Tabla{plegada, {}, {}});
    if (fila.llave) {
      t->llaves.push_back(t->filas.size());
      m->hayLlaves = true;
    }
    t->filas.push_back(std::move(fila));
  }
  mapa_ = std::move(m);
  return *mapa_;
}

namespace {

// The WHERE of an UPDATE of table `tabla`: every key column of the table, joined with AND, each
// equal to the key value the edit started from (a key field the user changed keeps its old value
// in ValorAnterior).
template <class Tabla>
void DondeLlaves(std::string& out, const Tabla& t, std::string_view tabla) {
  if (t.llaves.empty()) {
    Raise(err::InvalidArgument, "The table " + std::string(tabla) +
                                    " has no key field in the field map; no statement was made");
  }
  bool primero = true;
  for (size_t k : t.llaves) {
    const auto& fila = t.filas[k];
    if (!fila.campo) {
      Raise(err::InvalidArgument, "The key field " + fila.nombre + " of table " +
                                      std::string(tabla) +
                                      " is not in the section; no statement was made");
    }
    const cCampo& f = *fila.campo;
    const Variant& v = f.FueModificado ? f.ValorAnterior() : f.ValorActual();
    if (v.IsNull()) {
      RaiseBecause(err::InvalidUseOfNull, "the key " + fila.columna + " of table " +
                                              std::string(tabla) +
                                              " is Null; no statement was made");
    }
    if (EsTextoVacio(v) || (v.IsText() && Trim(v.Text()).empty())) {
      Raise(err::InvalidArgument, "The key " + fila.columna + " of table " + std::string(tabla) +
                                      " is empty; no statement was made");
    }
    Separar(out, primero, " AND ");
    AppendSqlName(out, fila.columna);
    out += " = ";
    DelCampo(f, tabla, [&] { Literal(out, ClaseDe(f.Tipo()), v); });
  }
}

// The "NULL" default, in any letter case.
bool DefectoNulo(const cCampo& f) { return EsPalabra(f.ValorPred, "NULL"); }

}  // namespace

std::shared_ptr<Collection<std::string>> cSeccion::GenerarScript() {
  const Mapa& mapa = MapaDeCampos();
  if (!mapa.hayLlaves) return nullptr;
  auto script = std::make_shared<Collection<std::string>>();
  for (const TablaPrmtPtr& e : Entradas()) {
    if (e->Key.empty() || !(e->EsNuevo || e->Editado)) continue;
    const Mapa::Tabla* t = mapa.Buscar(e->Key);
    if (!t) continue;
    const bool nuevo = e->EsNuevo;
    std::string sql;
    sql.reserve(t->largo);
    sql += nuevo ? "INSERT INTO " : "UPDATE ";
    AppendSqlName(sql, e->Key);
    sql += nuevo ? " (" : " SET ";
    bool primero = true;
    // An INSERT writes its columns first, then walks the fields again for the values.
    for (const Mapa::Fila& fila : t->filas) {
      if (!fila.campo || !fila.campo->FueModificado) continue;
      const cCampo& f = *fila.campo;
      Separar(sql, primero, ", ");
      AppendSqlName(sql, f.CampoAct);
      if (nuevo) continue;
      sql += " = ";
      DelCampo(f, e->Key, [&] {
        if (EsTextoVacio(f.ValorActual()) && DefectoNulo(f))
          sql += "NULL";
        else
          Literal(sql, ClaseDe(f.Tipo()), f.ValorActual());
      });
    }
    if (nuevo && !primero) {
      sql += ") VALUES (";
      bool primerValor = true;
      for (const Mapa::Fila& fila : t->filas) {
        if (!fila.campo || !fila.campo->FueModificado) continue;
        const cCampo& f = *fila.campo;
        const Variant& v = f.ValorActual();
        Separar(sql, primerValor, ", ");
        DelCampo(f, e->Key, [&] {
          if (!EsTextoVacio(v))
            Literal(sql, ClaseDe(f.Tipo()), v);
          else if (DefectoNulo(f))
            sql += "NULL";
          else
            Literal(sql, ClaseDe(f.Tipo()), Variant(f.ValorPred));
        });
      }
    }
    if (primero) continue;  // no field took part
    if (nuevo) {
      sql += ");";
    } else {
      sql += " WHERE ";
      DondeLlaves(sql, *t, e->Key);
      if (ControlConcurrencia) {
        // Each changed column must still hold the value the edit started from.
        for (const Mapa::Fila& fila : t->filas) {
          if (!fila.campo || !fila.campo->FueModificado) continue;
          const cCampo& f = *fila.campo;
          const Variant& antes = f.ValorAnterior();
          sql += " AND ";
          AppendSqlName(sql, f.CampoAct);
          if (antes.IsNull()) {
            sql += " IS NULL";
          } else {
            sql += " = ";
            DelCampo(f, e->Key, [&] { Literal(sql, ClaseDe(f.Tipo()), antes); });
          }
        }
      }
    }
    t->largo = sql.size();
    script->Add(std::move(sql), e->Key);
  }
  return script;
}

std::shared_ptr<Collection<std::string>> cSeccion::GenerarBorrado() {
  const Mapa& mapa = MapaDeCampos();
  if (!mapa.hayLlaves) return nullptr;
  auto script = std::make_shared<Collection<std::string>>();
  // The last table first: a second table's row hangs from the first one's.
  TablasPrmt& entradas = Entradas();
  for (int32_t i = entradas.Count(); i >= 1; --i) {
    const TablaPrmtPtr e = entradas.Item(Variant(i));
    if (e->Key.empty()) continue;
    const Mapa::Tabla* t = mapa.Buscar(e->Key);
    if (!t || t->llaves.empty()) continue;
    std::string sql = "DELETE FROM ";
    AppendSqlName(sql, e->Key);
    sql += " WHERE ";
    DondeLlaves(sql, *t, e->Key);
    script->Add(std::move(sql), e->Key);
  }
  return script;
}

std::string cSeccion::GenerarSQL() {
  TablasPrmt& tablas = Entradas();
  if (tablas.Count() == 0) {
    CurrentDialogs().MessageBox(kErrorMetadatos, MsgBoxButtons::OK, MsgBoxIcon::None, "");
    return {};
  }
  const TablaPrmtPtr e = tablas.Item(Variant(int32_t{1}));
  if (!e->EsNuevo && !e->Editado) return {};
  // A new record takes every field that has a table; an edited one its modified fields.
  std::string columnas, valores, tabla;
  for (const cCampoPtr& f : *Campos()) {
    if (f->TablaAct.empty() || !(f->FueModificado || e->EsNuevo)) continue;
    tabla = f->TablaAct;
    if (!valores.empty()) valores += ", ";
    if (e->EsNuevo) {
      if (!columnas.empty()) columnas += ", ";
      AppendSqlName(columnas, f->CampoAct);
    } else {
      AppendSqlName(valores, f->CampoAct);
      valores += " = ";
    }
    DelCampo(*f, f->TablaAct, [&] { Literal(valores, ClaseDe(f->Tipo()), f->ValorActual()); });
  }
  if (tabla.empty()) return {};
  std::string nombreTabla;
  AppendSqlName(nombreTabla, tabla);
  if (e->EsNuevo)
    return "INSERT INTO " + nombreTabla + " (" + columnas + ") VALUES (" + valores + ");";

  // The key value is the host's; its delimiter tells a number key (none) from a text key.
  if (ValorLlaveUnica.IsNull()) {
    RaiseBecause(err::InvalidUseOfNull, "the key " + LlaveUnica + " of table " + tabla +
                                            " is Null; no statement was made");
  }
  if (EsTextoVacio(ValorLlaveUnica) ||
      (ValorLlaveUnica.IsText() && Trim(ValorLlaveUnica.Text()).empty())) {
    Raise(err::InvalidArgument,
          "The key " + LlaveUnica + " of table " + tabla + " is empty; no statement was made");
  }
  std::string sql = "UPDATE " + nombreTabla + " SET " + valores + " WHERE ";
  AppendSqlName(sql, LlaveUnica);
  sql += " = ";
  Literal(sql, SepLlave.empty() ? TextKind::Number : TextKind::Text, ValorLlaveUnica);
  return sql;
}

std::string cSeccion::FormulaRemVal(const std::string& Formula) {
  std::string texto = Formula;
  for (const cCampoPtr& f : *Campos()) {
    const std::string valor = NumeroSQL(ToText(f->ValorActual()));
    const std::string marca = "{" + f->Nombre + "}";
    for (size_t at = texto.find(marca); at != std::string::npos;
         at = texto.find(marca, at + valor.size())) {
      texto.replace(at, marca.size(), valor);
    }
  }
  return texto;
}

}  // namespace lum
