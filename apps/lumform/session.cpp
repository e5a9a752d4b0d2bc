#include "session.h"

#include <stdexcept>

#include "cli.h"
#include "lumapp/base/Failure.h"
#include "lumapp/contracts/AdoEnums.h"
#include "lumapp/forms/cFormulario.h"

namespace lumform {

lum::RecordsetPtr PermisosDelUsuario(lum::cAplicacion& app) {
  const std::string sql = app.StrMenuBD();
  if (sql.empty()) lum::Raise(lum::err::InvalidArgument, "the user name cannot be written in SQL");
  auto rs = std::make_shared<lum::Recordset>();
  rs->Open(sql, app.CN(), lum::adOpenStatic, lum::adLockReadOnly);
  return rs;
}

HostSession OpenSession(const Args& args) {
  HostSession s;
  s.app = std::make_unique<lum::cAplicacion>();
  s.environment = lum::cEntornoDatos::Conectar(args.Get("db"));
  s.app->EntornoDatos(s.environment);
  if (args.Has("config")) s.app->AppPath(args.Get("config"));
  if (args.Has("user")) {
    s.app->NombreUsuario(args.Get("user"));
    s.app->CargarFormsRS();
    const lum::RecordsetPtr& forms = s.app->FormsRS();
    if (!forms || forms->RecordCount() == 0)
      throw std::runtime_error("unknown user " + args.Get("user") + ": no rights on any form");
  } else {
    // No user: no form is in the forms recordset, so every right stays False.
    auto none = std::make_shared<lum::Recordset>();
    none->Fields().Append("CodForm", lum::adVarWChar);
    none->Open();
    s.app->FormsRS(none);
  }
  return s;
}

std::shared_ptr<lum::cFormulario> LoadForm(HostSession& session, const Args& args,
                                           const std::string& code) {
  auto form = std::make_shared<lum::cFormulario>();
  form->CN = session.app->CN();
  form->ID(code);
  const std::string file = args.Has("config") ? code + ".cfg" : "";
  lum::CurrentFailure().Clear();
  const bool loaded = form->CargarConf(code, file);
  if (const lum::FailureRecord& e = lum::CurrentFailure(); e.Number != 0)
    throw lum::Failure(e.Number, e.Description);
  if (!loaded)
    throw std::runtime_error(file.empty() ? "the form " + code + " is not in the catalogue"
                                          : "the configuration text " + file +
                                                " is empty or missing");
  return form;
}

}  // namespace lumform
