#pragma once
// The session a host would set up: the data environment on the --db connection, the user, the
// application path and the user's forms recordset (FormsRS) built from the permission statement.
#include <memory>
#include <string>

#include "lumapp/contracts/Recordset.h"
#include "lumapp/contracts/companions/cEntornoDatos.h"
#include "lumapp/session/cAplicacion.h"

namespace lumform {

class Args;

struct HostSession {
  std::unique_ptr<lum::cAplicacion> app;
  lum::cEntornoDatosPtr entorno;
};

// Connects to --db (never echoing the URL, which may hold a password) and fills the application
// object: EntornoDatos (and so CN), NombreUsuario from --user, AppPath from --config. FormsRS is
// the user's (cAplicacion::CargarFormsRS), or has no rows when no --user is given.
HostSession OpenSession(const Args& args);

// The permission rows of the session's user (the statement StrMenuBD), as the database returns
// them: lower-case column names, one row per permission.
lum::RecordsetPtr PermisosDelUsuario(lum::cAplicacion& app);

}  // namespace lumform
