// cSeccion: the whole record: its start (IniciarRegistro), its checks (Validar) and its formulas
// (CalcularFormulas).
#include <charconv>
#include <cmath>
#include <unordered_map>

#include "lumapp/base/Arithmetic.h"
#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/contracts/SqlLiterals.h"
#include "lumapp/contracts/companions/cEntornoDatos.h"
#include "lumapp/sections/cSeccion.h"
#include "lumapp/state/SessionState.h"
#include "sections/literal.h"

namespace lum {

using seccion::TextoVacio;

// What the database says of the tables the section writes and of its look-ups, asked once.
struct cSeccion::Catalogo {
  struct Columna {
    int tipo = 0;
    int32_t tamano = 0;
    uint8_t precision = 0;
    uint8_t escala = 0;
  };
  using Columnas = std::unordered_map<std::string, Columna>;  // by folded column name
  std::unordered_map<std::string, std::shared_ptr<Columnas>> tablas;  // by folded table name
  std::unordered_map<std::string, std::string> listas;  // look-up statement -> returned column

  static cEntornoDatos* Entorno() { return Session().EntornoDatos.get(); }

  // The column of a table, or none when the database does not say (no environment, no table).
  const Columna* Buscar(const std::string& tabla, const std::string& columna) {
    const std::string clave = FoldCase(tabla);
    auto it = tablas.find(clave);
    if (it == tablas.end()) {
      std::shared_ptr<Columnas> cols;
      if (cEntornoDatos* e = Entorno(); e && e->Conexion() && e->Conexion()->IsOpen()) {
        try {
          std::string sql = "SELECT * FROM ";
          AppendSqlName(sql, tabla);
          sql += " WHERE 1 = 0";
          const RecordsetPtr rs = e->Abrir(sql, adOpenStatic, adLockReadOnly);
          cols = std::make_shared<Columnas>();
          for (Field& f : rs->Fields())
            (*cols)[FoldCase(f.Name())] = {f.Type(), f.DefinedSize(), f.Precision(), f.NumericScale()};
        } catch (const Failure&) {
          cols.reset();  // the save reports a table the database does not have
        }
      }
      it = tablas.emplace(clave, cols).first;
    }
    if (!it->second) return nullptr;
    auto c = it->second->find(FoldCase(columna));
    return c == it->second->end() ? nullptr : &c->second;
  }
};

cSeccion::Catalogo& cSeccion::CatalogoDatos() {
  if (!catalogo_) catalogo_ = std::make_shared<Catalogo>();
  return *catalogo_;
}

void cSeccion::IniciarRegistro() {
  TablasPrmt& entradas = Entradas();
  for (const TablaPrmtPtr& e : entradas) {
    e->Editado = false;  // a new record starts afresh, whatever the last one left
    std::string tabla = e->Key;
    NuevoRegistro(tabla);
  }
  for (const cCampoPtr& f : *Campos()) {
    f->Tecleado = false;
    if (!entradas.ExisteItem(Variant(f->TablaAct)) || f->TablaAct.empty()) {
      // Fields saved nowhere (a description beside a look-up) start from their default too.
      const Variant v = f->Tipar(Variant(f->ValorPred));
      f->ValorActual(v);
      f->ValorAnterior(v);
      f->FueModificado = false;
      continue;
    }
    if (seccion::EsConsecutivo(*f)) {
      // Its number is taken at the save; until then it shows nothing.
      f->ValorActual(Variant(std::string()));
      f->ValorAnterior(f->ValorActual());
      f->FueModificado = false;
      continue;
    }
    const Variant v = f->ValorActual();
    if (TextoVacio(v)) continue;
    f->ValorActual(f->Tipar(v));  // marked modified: the INSERT writes what the form shows
  }
}

namespace {

void Agregar(std::vector<ProblemaCampo>& out, const cCampo& f, std::string mensaje) {
  out.push_back({f.Nombre, f.Rotulo(), std::move(mensaje), 0});
}

std::string Comillas(const cCampo& f) { return "«" + f.Rotulo() + "»"; }

// The range of a whole-number column type; false for the other types.
bool RangoEntero(int tipo, double& lo, double& hi) {
  switch (tipo) {
    case adTinyInt: lo = -128; hi = 127; return true;
    case adUnsignedTinyInt: lo = 0; hi = 255; return true;
    case adSmallInt: lo = -32768; hi = 32767; return true;
    case adUnsignedSmallInt: lo = 0; hi = 65535; return true;
    case adInteger: lo = -2147483648.0; hi = 2147483647.0; return true;
    case adUnsignedInt: lo = 0; hi = 4294967295.0; return true;
    case adBigInt: lo = -9223372036854775808.0; hi = 9223372036854775807.0; return true;
    case adUnsignedBigInt: lo = 0; hi = 18446744073709551615.0; return true;
    default: return false;
  }
}

bool EsTextoAdo(int tipo) {
  return tipo == adChar || tipo == adVarChar || tipo == adLongVarChar || tipo == adWChar ||
         tipo == adVarWChar || tipo == adLongVarWChar;
}

}  // namespace

void cSeccion::ProblemasDe(cCampo& f, std::vector<ProblemaCampo>& out) {
  const TextKind clase = f.Clase();
  const Variant& v = f.ValorActual();
  const bool vacio = TextoVacio(v);
  // A value the field's type does not read stops the other checks of the field.
  Variant tipado = f.Tipar(v);
  if (!vacio && clase != TextKind::Text && tipado.IsText()) {
    (void)f.Leer(v.Text());  // never returns: the typed-text message names the field
  }

  const bool generado = seccion::EsConsecutivo(f) && vacio;
  if (f.LargoMin > 0 && !generado) {
    const size_t n = vacio ? 0 : CodePoints(f.Mostrar(tipado));
    if (n < size_t(f.LargoMin)) {
      Agregar(out, f,
              f.LargoMin == 1 || n == 0
                  ? Comillas(f) + " es obligatorio"
                  : Comillas(f) + " debe tener al menos " + std::to_string(f.LargoMin) +
                        " caracteres");
    }
  }
  if (seccion::EsBloqueado(f) && f.Tecleado && f.Mostrar(v) != f.Mostrar(f.ValorAnterior()))
    Agregar(out, f, Comillas(f) + " no se puede modificar");

  // What the database can hold, for a value a statement would write.
  const bool escrito = f.FueModificado && !f.TablaAct.empty() && !f.CampoAct.empty();
  if (!escrito || vacio) return;
  if (const Catalogo::Columna* c = CatalogoDatos().Buscar(f.TablaAct, f.CampoAct)) {
    if (EsTextoAdo(c->tipo) && c->tamano > 0 && clase == TextKind::Text) {
      const size_t n = CodePoints(ToText(tipado));
      if (n > size_t(c->tamano)) {
        Agregar(out, f, Comillas(f) + " admite a lo sumo " + std::to_string(c->tamano) +
                            " caracteres (tiene " + std::to_string(n) + ")");
      }
    }
    if (clase == TextKind::Number && tipado.IsNumeric()) {
      const double d = ToDouble(tipado);
      double lo = 0, hi = 0;
      bool cabe = std::isfinite(d);
      if (cabe && RangoEntero(c->tipo, lo, hi)) {
        if (d != std::floor(d)) {
          Agregar(out, f, Comillas(f) + ": " + FormatNumber(d, "") + " no es un número entero");
          return;
        }
        cabe = d >= lo && d <= hi;
      } else if (cabe && (c->tipo == adNumeric || c->tipo == adDecimal) && c->precision > 0) {
        cabe = std::fabs(d) < std::pow(10.0, int(c->precision) - int(c->escala));
      } else if (cabe && c->tipo == adSingle) {
        cabe = std::fabs(d) <= 3.402823466e38;
      }
      if (!cabe) Agregar(out, f, Comillas(f) + ": " + FormatNumber(d, "") + " es demasiado grande");
    }
  }

  if (f.Forzarlista && !Trim(f.SqlEL).empty()) {
    cEntornoDatos* e = Catalogo::Entorno();
    if (!e || !e->Conexion()) return;
    std::string sql(Trim(f.SqlEL));
    while (!sql.empty() && (sql.back() == ';' || sql.back() == ' ')) sql.pop_back();
    try {
      std::string& columna = CatalogoDatos().listas[sql];
      if (columna.empty()) {
        const RecordsetPtr rs =
            e->Abrir("SELECT * FROM (" + sql + ") lista WHERE 1 = 0", adOpenStatic, adLockReadOnly);
        const int32_t n = std::max(1, int32_t(f.SqlColRet)) - 1;
        if (n >= rs->Fields().Count()) Raise(err::SubscriptOutOfRange);
        columna = rs->Fields().Item(n).Name();
      }
      std::string q = "SELECT COUNT(*) FROM (" + sql + ") lista WHERE ";
      AppendSqlName(q, columna);
      q += " = ";
      seccion::LiteralDeCampo(q, f, tipado);
      const RecordsetPtr rs = e->Abrir(q, adOpenStatic, adLockReadOnly);
      if (ToDouble(rs->Fields().Item(0).Value()) == 0)
        Agregar(out, f, Comillas(f) + ": \"" + f.Mostrar(tipado) + "\" no está en la lista");
    } catch (const Failure& x) {
      Agregar(out, f, Comillas(f) + ": la lista no se puede consultar (" + x.Description() + ")");
    }
  }
}

std::vector<ProblemaCampo> cSeccion::Validar() {
  std::vector<ProblemaCampo> out;
  for (const cCampoPtr& f : *Campos()) {
    try {
      ProblemasDe(*f, out);
    } catch (const Failure& x) {
      Agregar(out, *f, x.Description());
    }
  }
  return out;
}

std::vector<ProblemaCampo> cSeccion::ValidarCampo(const std::string& Nombre) {
  std::vector<ProblemaCampo> out;
  const cCampoPtr f = CampoDe(Nombre);
  try {
    ProblemasDe(*f, out);
  } catch (const Failure& x) {
    Agregar(out, *f, x.Description());
  }
  return out;
}

cCampoPtr cSeccion::CampoDe(const std::string& Nombre) {
  // The builders key a field IdForm-Nombre; a host may have added others under their own keys.
  if (cCampoPtr f = Campos()->Item(CodForm + "-" + Nombre); f && EqualsNoCase(f->Nombre, Nombre))
    return f;
  for (const cCampoPtr& f : *Campos())
    if (EqualsNoCase(f->Nombre, Nombre)) return f;
  RaiseBecause(err::InvalidArgument, "the section " + CodForm + " has no field " + Nombre);
}

namespace {

// A number as the arithmetic reads it: the shortest plain form, in parentheses when negative.
void Numero(std::string& out, double d) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, d);
  if (d < 0) out += '(';
  out.append(buf, r.ptr);
  if (d < 0) out += ')';
}

// To fifteen significant digits: a product of decimals shows and is stored as typed (50 * 1450.01
// is 72500.5, not 72500.49999999999).
double Redondeado(double d) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15);
  double out = d;
  std::from_chars(buf, r.ptr, out);
  return out;
}

}  // namespace

void cSeccion::CalcularFormulas(
    const std::function<std::optional<double>(const std::string&)>& Otros) {
  cCampos& campos = *Campos();
  for (const cCampoPtr& destino : campos) {
    if (destino->Formula.empty() || Trim(destino->Formula).empty()) continue;
    const std::string& formula = destino->Formula;
    std::string texto;
    try {
      for (size_t i = 0; i < formula.size();) {
        const size_t abre = formula.find('{', i);
        const size_t cierra = abre == std::string::npos ? abre : formula.find('}', abre);
        if (cierra == std::string::npos) {
          texto.append(formula, i);
          break;
        }
        texto.append(formula, i, abre - i);
        const std::string nombre = formula.substr(abre + 1, cierra - abre - 1);
        std::optional<double> valor;
        for (const cCampoPtr& f : campos) {
          if (f->Nombre != nombre) continue;
          const Variant v = f->Tipar(f->ValorActual());
          if (TextoVacio(v)) {
            valor = 0;
          } else if (v.IsText()) {
            Raise(err::TypeMismatch, "«" + f->Rotulo() + "» no es un número");
          } else {
            valor = ToDouble(v);
          }
          break;
        }
        if (!valor && Otros) valor = Otros(nombre);
        if (valor) Numero(texto, *valor);
        else texto.append(formula, abre, cierra - abre + 1);
        i = cierra + 1;
      }
      const double r = Redondeado(EvaluateArithmetic(texto));
      const Variant& actual = destino->ValorActual();
      if (!(actual.IsNumeric() && ToDouble(actual) == r)) {
        destino->ValorActual(Variant(r));
        destino->Tecleado = false;
      }
    } catch (const Failure& x) {
      destino->ValorActual(Variant(std::string()));
      destino->Tecleado = false;
      throw Failure(x.Number(), "«" + destino->Rotulo() + "»: la fórmula " + formula +
                                    " no se puede calcular: " + x.Description());
    }
  }
}

}  // namespace lum
