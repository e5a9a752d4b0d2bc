#include "session.h"

#include "cli.h"
#include "lumapp/base/Failure.h"
#include "lumapp/contracts/AdoEnums.h"

namespace lumform {

namespace {

struct Copy {
  const char* to;
  const char* from;  // column of the permission rows; nullptr: the column's default
  int type;
  int32_t size;
};

// FormsRS columns and where each comes from.
constexpr Copy kFormsRS[] = {
    {"CodForm", "codform", lum::adVarWChar, 50},
    {"IdItem", "idpermiso", lum::adVarWChar, 20},
    {"Titulo", "titulo", lum::adVarWChar, 255},
    {"FiltroUF", "filtrouf", lum::adVarWChar, 4000},
    {"NombreRpt", nullptr, lum::adVarWChar, 255},
    {"DistinguirTE", nullptr, lum::adBoolean, 0},
    {"Usos", nullptr, lum::adVarWChar, 255},
    {"PermitirADD", "permitiradd", lum::adBoolean, 0},
    {"PermitirEDIT", "permitiredit", lum::adBoolean, 0},
    {"PermitirDELETE", "permitirdelete", lum::adBoolean, 0},
    {"PermitirADDS", "permitiradd", lum::adBoolean, 0},
    {"PermitirEDITS", "permitiredit", lum::adBoolean, 0},
    {"PermitirDELETES", "permitirdelete", lum::adBoolean, 0},
};

}  // namespace

lum::RecordsetPtr PermisosDelUsuario(lum::cAplicacion& app) {
  const std::string sql = app.StrMenuBD();
  if (sql.empty()) lum::Raise(lum::err::InvalidArgument, "the user name cannot be written in SQL");
  auto rs = std::make_shared<lum::Recordset>();
  rs->Open(sql, app.CN(), lum::adOpenStatic, lum::adLockReadOnly);
  return rs;
}

lum::RecordsetPtr FormsRSDesdePermisos(const lum::RecordsetPtr& permisos) {
  auto rs = std::make_shared<lum::Recordset>();
  for (const Copy& c : kFormsRS) rs->Fields().Append(c.to, c.type, c.size, lum::adFldIsNullable);
  rs->Open();
  if (!permisos || permisos->RecordCount() == 0) return rs;
  for (permisos->MoveFirst(); !permisos->Eof(); permisos->MoveNext()) {
    rs->AddNew();
    for (const Copy& c : kFormsRS) {
      if (c.from) {
        rs->Value(c.to, permisos->Value(c.from));
      } else {
        rs->Value(c.to, c.type == lum::adBoolean ? lum::Variant(false) : lum::Variant(""));
      }
    }
    rs->Update();
  }
  rs->MoveFirst();
  return rs;
}

HostSession OpenSession(const Args& args) {
  HostSession s;
  s.app = std::make_unique<lum::cAplicacion>();
  s.entorno = lum::cEntornoDatos::Conectar(args.Get("db"));
  s.app->EntornoDatos(s.entorno);
  if (args.Has("config")) s.app->AppPath(args.Get("config"));
  lum::RecordsetPtr permisos;
  if (args.Has("user")) {
    s.app->NombreUsuario(args.Get("user"));
    permisos = PermisosDelUsuario(*s.app);
  }
  s.app->FormsRS(FormsRSDesdePermisos(permisos));
  return s;
}

}  // namespace lumform
