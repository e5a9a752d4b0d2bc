// cFormulario: the whole record, its master and its lines: shown, typed, checked, totalled,
// saved and deleted in one transaction.
#include <cmath>

#include "base/null_default.h"
#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Format.h"
#include "lumapp/base/Text.h"
#include "lumapp/contracts/SqlLiterals.h"
#include "lumapp/contracts/companions/cEntornoDatos.h"
#include "lumapp/forms/cFormulario.h"
#include "lumapp/state/SessionState.h"
#include "sections/literal.h"

namespace lum {

namespace {

cEntornoDatos& Entorno() {
  cEntornoDatos* e = Session().EntornoDatos.get();
  if (!e) Raise(err::NoSourceOrConnection, "The session has no data environment to save through");
  return *e;
}

void Derecho(bool permitido, const std::string& accion, const cSeccion& s) {
  if (!permitido) {
    Raise(err::PermissionDenied, "No tiene permisos para " + accion + " en " +
                                     (s.Titulo.empty() ? s.CodForm : s.Titulo));
  }
}

// The field of a section that a column name (ClavePadre, ClaveHija) names: by its column in its
// first table, else by its name.
cCampoPtr CampoDeColumna(cSeccion& s, const std::string& columna) {
  if (columna.empty()) return nullptr;
  for (const cCampoPtr& f : *s.Campos())
    if (EqualsNoCase(f->CampoAct, columna) && EqualsNoCase(f->TablaAct, s.TablaPri)) return f;
  for (const cCampoPtr& f : *s.Campos())
    if (EqualsNoCase(f->Nombre, columna)) return f;
  return nullptr;
}

// Every statement of a save must change its row: one that changes none met another user's change
// (or a row that is gone).
int64_t Ejecutar(Connection& cn, const std::vector<std::string>& sentencias) {
  int64_t filas = 0;
  int32_t n = 0;
  for (const std::string& s : sentencias) {
    ++n;
    const int64_t cambiadas = cn.Execute(s);
    if (cambiadas == 0) {
      Raise(err::ConcurrencyViolation,
            "Row cannot be located for updating. Some values may have been changed since it was "
            "last read (statement " + std::to_string(n) + " changed no row; nothing was saved)");
    }
    filas += cambiadas;
  }
  return filas;
}

// The greatest value of a column, inside the save's transaction (locked on a server, so that two
// saves never take the same number).
double Maximo(Connection& cn, const std::string& tabla, const std::string& columna) {
  std::string sql = "SELECT MAX(";
  AppendSqlName(sql, columna);
  sql += ") FROM ";
  AppendSqlName(sql, tabla);
  if (cn.Backend() == "mariadb") sql += " FOR UPDATE";
  Recordset rs;
  rs.Open(sql, Session().EntornoDatos->Conexion());
  return DoubleOr(rs.Fields().Item(0).Value());
}

std::string Unir(const std::vector<ProblemaCampo>& problemas) {
  std::string out;
  for (const ProblemaCampo& p : problemas) out += (out.empty() ? "" : "; ") + p.Mensaje;
  return out;
}

// The statements of a collection, in its order.
void Anadir(std::vector<std::string>& out, const std::shared_ptr<Collection<std::string>>& c) {
  if (c)
    for (const std::string& s : *c) out.push_back(s);
}

}  // namespace

bool cFormulario::TieneLineas() {
  const cSeccion& m = *SeccionM();
  return m.TieneSub && !m.ClavePadre.empty() && !m.ClaveHija.empty();
}

void cFormulario::LeerLineas(const Variant& valor) {
  cSeccion& m = *SeccionM();
  cSeccion& d = *SeccionD();
  d.VaciarLineas();
  if (!TieneLineas() || valor.IsNull() || seccion::TextoVacio(valor)) return;
  const cCampoPtr padre = CampoDeColumna(m, m.ClavePadre);
  std::string sql = "SELECT * FROM ";
  AppendSqlName(sql, d.ObjetoSQL.empty() ? d.TablaPri : d.ObjetoSQL);
  sql += " WHERE ";
  AppendSqlName(sql, m.ClaveHija);
  sql += " = ";
  if (padre) seccion::LiteralDeCampo(sql, *padre, valor);
  else sql += SqlText(ToText(valor));
  if (!d.LlaveUnica.empty()) {
    sql += " ORDER BY ";
    AppendSqlName(sql, d.LlaveUnica);
  }
  d.CargarLineas(Entorno().Abrir(sql, adOpenStatic, adLockReadOnly));
}

void cFormulario::MostrarRegistro(const RecordsetPtr& rs) {
  cSeccion& m = *SeccionM();
  if (!rs || rs->Eof() || rs->Bof()) Raise(err::BofOrEof);
  m.CancelarTodo(rs);  // every table's fields from the row
  if (!m.LlaveUnica.empty() && rs->Fields().Exists(m.LlaveUnica))
    m.ValorLlaveUnica = rs->Value(m.LlaveUnica);
  for (const cCampoPtr& f : *m.Campos()) f->Tecleado = false;
  if (TieneLineas()) {
    const cCampoPtr padre = CampoDeColumna(m, m.ClavePadre);
    LeerLineas(rs->Fields().Exists(m.ClavePadre) ? rs->Value(m.ClavePadre)
               : padre                           ? padre->ValorActual()
                                                 : Variant(Null));
  }
  estado_ = Estado::Mostrado;
  CalcularTotales();
  // Showing changes nothing: the totals' master fields are as read.
  for (const cCampoPtr& f : *m.Campos()) f->FueModificado = false;
}

void cFormulario::NuevoRegistro() {
  cSeccion& m = *SeccionM();
  Derecho(m.PermitirADD, "agregar registros", m);
  m.IniciarRegistro();
  if (TieneLineas()) SeccionD()->VaciarLineas();
  estado_ = Estado::Nuevo;
  CalcularTotales();
}

void cFormulario::EditarRegistro(const RecordsetPtr& rs) {
  cSeccion& m = *SeccionM();
  Derecho(m.PermitirEDIT, "modificar registros", m);
  if (rs) MostrarRegistro(rs);
  if (estado_ == Estado::Ninguno) Raise(err::BofOrEof);
  if (EnEdicion()) return;
  for (const TablaPrmtPtr& e : *m.Campos()->Tbls) {
    std::string tabla = e->Key;
    m.EditarRegistro(tabla);  // the values shown are the record being edited
  }
  estado_ = Estado::Editando;
}

void cFormulario::CancelarRegistro() {
  cSeccion& m = *SeccionM();
  if (estado_ == Estado::Nuevo) {
    m.CancelarTodo();
    if (TieneLineas()) SeccionD()->VaciarLineas();
    estado_ = Estado::Ninguno;
    return;
  }
  if (estado_ != Estado::Editando) return;
  m.CancelarTodo();  // each modified field back to the value its edit started from
  // The lines as they were read.
  if (TieneLineas() && SeccionD()->LineasCambiadas()) {
    const cCampoPtr padre = CampoDeColumna(m, m.ClavePadre);
    LeerLineas(padre ? padre->ValorActual() : Variant(Null));
  }
  estado_ = Estado::Mostrado;
  CalcularTotales();
  for (const cCampoPtr& f : *m.Campos()) f->FueModificado = false;
}

void cFormulario::Teclear(const std::string& Campo, const std::string& Texto) {
  if (!EnEdicion()) Raise(err::OperationNotAllowed, "No hay un registro en edicion");
  cSeccion& m = *SeccionM();
  const cCampoPtr f = m.CampoDe(Campo);
  f->Teclear(Texto);
  m.CalcularFormulas([this](const std::string& n) { return Subtotal(n); });
}

namespace {

// Whether a line's link already holds the master's key (as numbers when both are, else as text).
bool MismoValor(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull() || a.IsEmpty() || b.IsEmpty()) return false;
  if (a.IsNumeric() && b.IsNumeric()) return ToDouble(a) == ToDouble(b);
  if (a.IsText() && b.IsText()) return a.Text() == b.Text();
  return a.Type() == b.Type() && a.ToText() == b.ToText();
}

}  // namespace

void cFormulario::EnlazarLineas(int32_t desde) {
  if (!TieneLineas()) return;
  cSeccion& m = *SeccionM();
  cSeccion& d = *SeccionD();
  const cCampoPtr padre = CampoDeColumna(m, m.ClavePadre);
  const cCampoPtr hija = CampoDeColumna(d, m.ClaveHija);
  if (!padre || !hija) return;
  const Variant valor = padre->Tipar(padre->ValorActual());
  const std::string nombre = hija->Nombre;
  for (int32_t n = desde; n <= d.CantidadLineas(); ++n) {
    if (MismoValor(d.ValorLinea(n, nombre), valor)) continue;
    d.EnLinea(n, [&] {
      hija->ValorActual(valor);
      hija->Tecleado = false;
    });
  }
}

int32_t cFormulario::AgregarLinea() {
  if (!EnEdicion()) Raise(err::OperationNotAllowed, "No hay un registro en edicion");
  if (!TieneLineas()) Raise(err::OperationNotAllowed, "El formulario " + CodForm + " no tiene lineas");
  const int32_t n = SeccionD()->AgregarLinea();
  EnlazarLineas(n);
  AlCambiarLineas();
  return n;
}

void cFormulario::TeclearLinea(int32_t Linea, const std::string& Campo, const std::string& Texto) {
  if (!EnEdicion()) Raise(err::OperationNotAllowed, "No hay un registro en edicion");
  SeccionD()->TeclearLinea(Linea, Campo, Texto);
  AlCambiarLineas();
}

void cFormulario::QuitarLinea(int32_t Linea) {
  if (!EnEdicion()) Raise(err::OperationNotAllowed, "No hay un registro en edicion");
  SeccionD()->QuitarLinea(Linea);
  AlCambiarLineas();
}

void cFormulario::AlCambiarLineas() { CalcularTotales(); }

std::vector<ProblemaCampo> cFormulario::Validar() {
  std::vector<ProblemaCampo> out = SeccionM()->Validar();
  if (TieneLineas()) {
    std::vector<ProblemaCampo> lineas = SeccionD()->ValidarLineas();
    out.insert(out.end(), lineas.begin(), lineas.end());
  }
  return out;
}

int64_t cFormulario::GuardarRegistro() {
  if (!EnEdicion()) Raise(err::OperationNotAllowed, "No hay un registro en edicion");
  cSeccion& m = *SeccionM();
  const bool nuevo = estado_ == Estado::Nuevo;
  Derecho(nuevo ? m.PermitirADD : m.PermitirEDIT,
          nuevo ? "agregar registros" : "modificar registros", m);
  if (const std::vector<ProblemaCampo> p = Validar(); !p.empty())
    Raise(err::ValidationRule, Unir(p));

  cEntornoDatos& entorno = Entorno();
  const ConnectionPtr& cn = entorno.Conexion();
  if (!cn) Raise(err::NoSourceOrConnection, "The data environment has no connection");
  const bool lineas = TieneLineas();
  cSeccion* d = lineas ? SeccionD().get() : nullptr;
  const auto fotoM = m.Instantanea();
  const auto fotoD = d ? d->Instantanea() : nullptr;
  const bool guardaM = m.ControlConcurrencia;
  const bool guardaD = d ? d->ControlConcurrencia : false;
  int64_t filas = 0;
  try {
    entorno.EnTransaccion([&] {
      // Numbers the catalogue generates, taken inside the transaction.
      if (nuevo) {
        for (const cCampoPtr& f : *m.Campos()) {
          if (!seccion::EsConsecutivo(*f) || !seccion::TextoVacio(f->ValorActual())) continue;
          f->ValorActual(Variant(Maximo(*cn, f->TablaAct, f->CampoAct) + 1));
          f->Tecleado = false;
        }
      }
      std::vector<std::string> sentencias;
      m.ControlConcurrencia = true;
      const auto script = m.GenerarScript();
      if (!script) Raise(err::InvalidArgument, "The form " + CodForm + " has no key field");
      Anadir(sentencias, script);
      if (d) {
        EnlazarLineas(1);
        for (const cCampoPtr& f : *d->Campos()) {
          if (!seccion::EsConsecutivo(*f)) continue;
          double siguiente = 0;
          bool leido = false;
          for (int32_t n = 1; n <= d->CantidadLineas(); ++n) {
            if (!d->LineaNueva(n)) continue;
            d->EnLinea(n, [&] {
              if (!seccion::TextoVacio(f->ValorActual())) return;
              if (!leido) siguiente = Maximo(*cn, f->TablaAct, f->CampoAct), leido = true;
              f->ValorActual(Variant(++siguiente));
              f->Tecleado = false;
            });
          }
        }
        d->ControlConcurrencia = true;
        const std::vector<std::string> deLineas = d->GenerarLineas();
        sentencias.insert(sentencias.end(), deLineas.begin(), deLineas.end());
      }
      filas = Ejecutar(*cn, sentencias);
    });
  } catch (...) {
    m.VolverA(fotoM);
    if (d) d->VolverA(fotoD);
    m.ControlConcurrencia = guardaM;
    if (d) d->ControlConcurrencia = guardaD;
    throw;
  }
  m.ControlConcurrencia = guardaM;
  if (d) d->ControlConcurrencia = guardaD;
  // The record as saved is the record shown.
  for (const cCampoPtr& f : *m.Campos()) f->Tecleado = false;
  m.GuardarVirtual();
  if (!m.LlaveUnica.empty()) {
    for (const cCampoPtr& f : *m.Campos())
      if (EqualsNoCase(f->Nombre, m.LlaveUnica)) m.ValorLlaveUnica = f->ValorActual();
  }
  if (d) d->LineasGuardadas();
  estado_ = Estado::Mostrado;
  return filas;
}

int64_t cFormulario::EliminarRegistro() {
  if (estado_ == Estado::Ninguno || estado_ == Estado::Nuevo) Raise(err::BofOrEof);
  cSeccion& m = *SeccionM();
  Derecho(m.PermitirDELETE, "eliminar registros", m);
  const bool lineas = TieneLineas();
  cSeccion* d = lineas ? SeccionD().get() : nullptr;
  if (d && d->CantidadLineas() > 0) Derecho(d->PermitirDELETE, "eliminar lineas", *d);
  // The record as it was read: its key is the one the rows have.
  if (estado_ == Estado::Editando) CancelarRegistro();

  std::vector<std::string> guardadas;  // each must delete its row
  if (d) {
    for (int32_t n = 1; n <= d->CantidadLineas(); ++n) d->EnLinea(n, [&] { Anadir(guardadas, d->GenerarBorrado()); });
  }
  std::string resto;  // lines of the record added by someone else meanwhile
  if (d) {
    const cCampoPtr padre = CampoDeColumna(m, m.ClavePadre);
    if (padre && !padre->ValorActual().IsNull()) {
      resto = "DELETE FROM ";
      AppendSqlName(resto, d->TablaPri);
      resto += " WHERE ";
      AppendSqlName(resto, m.ClaveHija);
      resto += " = ";
      seccion::LiteralDeCampo(resto, *padre, padre->ValorActual());
    }
  }
  std::vector<std::string> maestro;
  const auto borrado = m.GenerarBorrado();
  if (!borrado) Raise(err::InvalidArgument, "The form " + CodForm + " has no key field");
  Anadir(maestro, borrado);

  cEntornoDatos& entorno = Entorno();
  const ConnectionPtr& cn = entorno.Conexion();
  if (!cn) Raise(err::NoSourceOrConnection, "The data environment has no connection");
  int64_t filas = 0;
  entorno.EnTransaccion([&] {
    filas += Ejecutar(*cn, guardadas);
    if (!resto.empty()) filas += cn->Execute(resto);
    filas += Ejecutar(*cn, maestro);
  });
  if (d) d->VaciarLineas();
  estado_ = Estado::Ninguno;
  return filas;
}

std::optional<double> cFormulario::Subtotal(const std::string& nombre) {
  if (!TieneLineas()) return std::nullopt;
  cSeccion& d = *SeccionD();
  cCampoPtr campo;
  for (const cCampoPtr& f : *d.Campos())
    if (f->Nombre == nombre) campo = f;
  if (!campo) return std::nullopt;
  if (ClnRsST && ClnRsST->State() == adStateOpen) {
    const RecordsetPtr c = ClnRsST->Clone();
    for (int32_t fila = 1; !c->Eof(); c->MoveNext(), ++fila) {
      const Variant idx = c->Value("IndexC");
      if (!idx.IsNull() && ToInt32(idx) == campo->Index) return ValorST(fila);
    }
  }
  double suma = 0;
  for (const Variant& v : d.ValoresLineas(nombre)) {
    const Variant t = campo->Tipar(v);
    if (t.IsNumeric()) suma += ToDouble(t);
  }
  return suma;
}

void cFormulario::CalcularTotales() {
  if (TieneLineas() && ClnRsST && ClnRsST->State() == adStateOpen) {
    cSeccion& d = *SeccionD();
    const RecordsetPtr c = ClnRsST->Clone();
    for (; !c->Eof(); c->MoveNext()) {
      const Variant idx = c->Value("IndexC");
      cCampoPtr campo;
      if (!idx.IsNull()) {
        for (const cCampoPtr& f : *d.Campos())
          if (f->Index == ToInt32(idx)) campo = f;
      }
      double suma = 0;
      int32_t cuenta = 0, numeros = 0;
      if (campo) {
        for (const Variant& v : d.ValoresLineas(campo->Nombre)) {
          if (seccion::TextoVacio(v)) continue;
          ++cuenta;
          const Variant t = campo->Tipar(v);
          if (t.IsNumeric()) {
            suma += ToDouble(t);
            ++numeros;
          }
        }
      }
      c->Fields()["SumaST"].Value(Variant(suma));
      c->Fields()["CuentaST"].Value(Variant(double(cuenta)));
      c->Fields()["PromedioST"].Value(Variant(numeros ? suma / numeros : 0.0));
    }
  }
  if (EnEdicion())
    SeccionM()->CalcularFormulas([this](const std::string& n) { return Subtotal(n); });
}

double cFormulario::ValorST(int32_t Fila) {
  if (!ClnRsST || Fila < 1 || Fila > ClnRsST->RecordCount()) Raise(err::SubscriptOutOfRange);
  const RecordsetPtr c = ClnRsST->Clone();
  for (int32_t i = 1; i < Fila; ++i) c->MoveNext();
  const int32_t operacion = Int32Or(c->Value("OperacionST"), 1);
  const char* columna = operacion == 2 ? "CuentaST" : operacion == 3 ? "PromedioST" : "SumaST";
  return DoubleOr(c->Value(columna));
}

std::string cFormulario::TextoST(int32_t Fila) {
  const double v = ValorST(Fila);
  const RecordsetPtr c = ClnRsST->Clone();
  for (int32_t i = 1; i < Fila; ++i) c->MoveNext();
  return FormatNumber(v, TextOr(c->Value("FormatoST")));
}

}  // namespace lum
