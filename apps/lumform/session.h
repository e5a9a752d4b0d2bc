#pragma once
// The session a host would set up: the data environment on the --db connection, the user, the
// application path and the user's forms recordset (FormsRS) built from the permission statement.
#include <memory>
#include <string>

#include "lumapp/contracts/Recordset.h"
#include "lumapp/contracts/companions/cEntornoDatos.h"
#include "lumapp/session/cAplicacion.h"

namespace lum {
class cFormulario;
}

namespace lumform {

class Args;

struct HostSession {
  std::unique_ptr<lum::cAplicacion> app;
  lum::cEntornoDatosPtr environment;
};

// Connects to --db (never echoing the URL, which may hold a password) and fills the application
// object: EntornoDatos (and so CN), NombreUsuario from --user, AppPath from --config. FormsRS is
// the user's (cAplicacion::CargarFormsRS), or has no rows when no --user is given.
HostSession OpenSession(const Args& args);

// Loads form `code` as a host does (cFormulario::CargarConf, from the catalogue or from CODE.cfg
// below --config). Every failure report of the load counts, also one the load went on after (the
// headless dialogs answer Abort and the definition would be incomplete): it is raised as a
// lum::Failure, and so is a form that is not there.
std::shared_ptr<lum::cFormulario> LoadForm(HostSession& session, const Args& args,
                                           const std::string& code);

// The permission rows of the session's user (the statement StrMenuBD), as the database returns
// them: lower-case column names, one row per permission.
lum::RecordsetPtr PermisosDelUsuario(lum::cAplicacion& app);

}  // namespace lumform
