// lumform edit CODE: adds or edits one record of a form's master section as a user at the host's
// screen would: starts a new record (--new) or takes the keyed record into editing (--key),
// types each --set FIELD=VALUE into its field, prints the statements the section makes and,
// without --dry-run, runs them in one transaction and prints the record read back.
#include <iostream>
#include <stdexcept>

#include "cli.h"
#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/contracts/SqlLiterals.h"
#include "lumapp/fields/cCampo.h"
#include "lumapp/fields/cCampos.h"
#include "lumapp/forms/cFormulario.h"
#include "lumapp/sections/NumeroSQL.h"
#include "lumapp/sections/cSeccion.h"
#include "session.h"

namespace lumform {

namespace {

// The section's key field of its first table (the one a new record or --key refers to).
lum::cCampoPtr CampoLlave(lum::cSeccion& s, const std::string& tabla) {
  for (const lum::cCampoPtr& f : *s.Campos())
    if (lum::EqualsNoCase(f->TablaAct, tabla) && lum::Upper(f->Origen) == "LLAVE") return f;
  throw std::runtime_error("the form has no key field for table " + tabla);
}

// The record of `tabla` whose key column holds `valor`, written as the key field's type.
lum::RecordsetPtr Registro(lum::cEntornoDatos& entorno, const std::string& tabla,
                           const lum::cCampo& llave, const std::string& valor) {
  const std::string literal = lum::Upper(llave.Tipo()) == "NUMERO"
                                  ? lum::SqlNumber(std::string_view(lum::NumeroSQL(valor)))
                                  : lum::SqlText(valor);
  return entorno.Abrir("SELECT * FROM " + tabla + " WHERE " + llave.CampoAct + " = " + literal);
}

int Run(const Args& args) {
  if (args.positional.size() != 1) throw UsageError("give exactly one form CODE");
  const std::string& code = args.positional[0];
  if (args.Has("new") == args.Has("key")) throw UsageError("give either --new or --key VALUE");

  HostSession session = OpenSession(args);
  const std::shared_ptr<lum::cFormulario> form = CargarFormulario(session, args, code);
  lum::cSeccion& s = *form->SeccionM();
  const bool nuevo = args.Has("new");
  if (nuevo ? !s.PermitirADD : !s.PermitirEDIT) {
    return ReportFailure("the user may not " + std::string(nuevo ? "add" : "edit") +
                         " records of form " + code);
  }

  std::string tabla = s.TablaPri;
  const lum::cCampoPtr llave = CampoLlave(s, tabla);
  if (nuevo) {
    s.NuevoRegistro(tabla);
  } else {
    lum::RecordsetPtr rs = Registro(*session.entorno, tabla, *llave, args.Get("key"));
    if (rs->RecordCount() == 0)
      return ReportFailure("there is no record of " + tabla + " with key " + args.Get("key"));
    s.EditarRegistro(tabla, rs);
  }

  // Typing: each value goes into its field as text, as an entry box hands it over.
  for (const std::string& set : args.All("set")) {
    const size_t eq = set.find('=');
    if (eq == std::string::npos || eq == 0) throw UsageError("--set takes FIELD=VALUE: " + set);
    const std::string nombre = set.substr(0, eq);
    lum::cCampoPtr campo;
    for (const lum::cCampoPtr& f : *s.Campos())
      if (lum::EqualsNoCase(f->Nombre, nombre)) campo = f;
    if (!campo) return ReportFailure("the form " + code + " has no field " + nombre);
    campo->ValorActual(lum::Variant(set.substr(eq + 1)));
  }

  const std::shared_ptr<lum::Collection<std::string>> script = s.GenerarScript();
  if (!script) return ReportFailure("the form " + code + " has no key field in its field map");
  for (const std::string& sql : *script) std::cout << sql << "\n";
  if (script->Count() == 0) std::cout << "-- nothing changed\n";
  if (args.Has("dry-run") || script->Count() == 0) return kExitOk;

  const int64_t filas = session.entorno->EjecutarTransaccion(*script);
  s.GuardarVirtual();
  std::cout << "-- saved in one transaction, " << filas << " row(s) changed\n";

  // Read back by the key value the record has now.
  const lum::RecordsetPtr rs =
      Registro(*session.entorno, tabla, *llave, lum::ToText(llave->ValorActual()));
  if (rs->RecordCount() != 1) return ReportFailure("the saved record cannot be read back");
  for (lum::Field& f : rs->Fields()) {
    const lum::Variant v = f.Value();
    std::cout << f.Name() << ": " << (v.IsNull() ? std::string("NULL") : v.ToText()) << "\n";
  }
  std::cout.flush();
  if (!std::cout) return ReportFailure("cannot write the output");
  return kExitOk;
}

const Registrar kEdit{Command{
    "edit",
    "CODE",
    "Adds (--new) or edits (--key VALUE) one record of form CODE's master section as a user "
    "would: types each --set FIELD=VALUE into its field, prints the INSERT/UPDATE statements and, "
    "without --dry-run, runs them in one transaction and prints the record read back.",
    {
        {"db", "URL", "database: sqlite:FILE or mariadb://user@host:port/db", true},
        {"user", "USER", "the user whose rights apply (adding needs PermitirADD, editing "
                         "PermitirEDIT)"},
        {"config", "DIR", "application path: load CODE.cfg from DIR instead of the catalogue"},
        {"new", "", "start a new record"},
        {"key", "VALUE", "take the record with this key value into editing"},
        {"set", "FIELD=VALUE", "type VALUE into FIELD (repeatable)", false, true},
        {"dry-run", "", "print the statements without running them"},
    },
    Run}};

}  // namespace

}  // namespace lumform
