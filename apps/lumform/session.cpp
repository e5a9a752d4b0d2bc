#include "session.h"

#include "cli.h"
#include "lumapp/base/Failure.h"
#include "lumapp/contracts/AdoEnums.h"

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
  s.entorno = lum::cEntornoDatos::Conectar(args.Get("db"));
  s.app->EntornoDatos(s.entorno);
  if (args.Has("config")) s.app->AppPath(args.Get("config"));
  if (args.Has("user")) {
    s.app->NombreUsuario(args.Get("user"));
    s.app->CargarFormsRS();
  } else {
    // No user: no form is in the forms recordset, so every right stays False.
    auto none = std::make_shared<lum::Recordset>();
    none->Fields().Append("CodForm", lum::adVarWChar);
    none->Open();
    s.app->FormsRS(none);
  }
  return s;
}

}  // namespace lumform
