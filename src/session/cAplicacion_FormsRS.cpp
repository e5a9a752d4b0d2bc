// cAplicacion::CargarFormsRS: the forms recordset a host hands the library, built from the
// permission statement and the detail links of the catalogue.
#include <unordered_map>

#include "base/null_default.h"
#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/session/cAplicacion.h"
#include "lumapp/state/SessionState.h"

namespace lum {

namespace {

struct Derechos {
  bool add = false, edit = false, del = false;
};

bool Logico(const Variant& v) { return BooleanOr(v); }
Variant Texto(const Variant& v) { return Variant(TextOr(v)); }

}  // namespace

RecordsetPtr cAplicacion::CargarFormsRS() {
  const ConnectionPtr& cn = Session().CN;
  if (!cn) Raise(err::NoSourceOrConnection, "The session has no connection");
  const std::string sql = StrMenuBD();
  if (sql.empty()) Raise(err::InvalidArgument, "The user name is not valid text");

  auto permisos = std::make_shared<Recordset>();
  permisos->Open(sql, cn, adOpenStatic, adLockReadOnly);
  auto enlaces = std::make_shared<Recordset>();
  enlaces->Open("SELECT IdForm, TieneDetalles, NomDet FROM formularios", cn, adOpenStatic,
                adLockReadOnly);

  // The user's rights by the object each form shows (the first row of each object wins), and
  // each form's detail object.
  std::unordered_map<std::string, Derechos> porObjeto;
  for (; !permisos->Eof(); permisos->MoveNext()) {
    const Variant obj = permisos->Value("objetosql");
    if (obj.IsNull()) continue;
    porObjeto.try_emplace(FoldCase(ToText(obj)),
                          Derechos{Logico(permisos->Value("permitiradd")),
                                   Logico(permisos->Value("permitiredit")),
                                   Logico(permisos->Value("permitirdelete"))});
  }
  std::unordered_map<std::string, std::string> detalle;
  for (; !enlaces->Eof(); enlaces->MoveNext()) {
    const Variant nom = enlaces->Value("NomDet");
    if (!Logico(enlaces->Value("TieneDetalles")) || nom.IsNull() || Trim(ToText(nom)).empty())
      continue;
    detalle.emplace(FoldCase(ToText(enlaces->Value("IdForm"))), FoldCase(ToText(nom)));
  }

  auto rs = std::make_shared<Recordset>();
  Fields& f = rs->Fields();
  for (const char* c : {"CodForm", "IdItem", "Titulo", "NombreModulo", "NombreRpt", "Usos",
                        "FiltroUF"}) {
    f.Append(c, adVarWChar);
  }
  for (const char* c : {"DistinguirTE", "PermitirADD", "PermitirEDIT", "PermitirDELETE",
                        "PermitirADDS", "PermitirEDITS", "PermitirDELETES"}) {
    f.Append(c, adBoolean);
  }
  rs->Open();
  if (permisos->RecordCount() > 0) permisos->MoveFirst();
  for (; !permisos->Eof(); permisos->MoveNext()) {
    const std::string cod = ToText(permisos->Value("codform"));
    const Derechos m{Logico(permisos->Value("permitiradd")),
                     Logico(permisos->Value("permitiredit")),
                     Logico(permisos->Value("permitirdelete"))};
    Derechos d = m;
    if (auto it = detalle.find(FoldCase(cod)); it != detalle.end()) {
      if (auto r = porObjeto.find(it->second); r != porObjeto.end()) d = r->second;
    }
    rs->AddNew();
    rs->Value("CodForm", Variant(cod));
    rs->Value("IdItem", Texto(permisos->Value("idpermiso")));
    rs->Value("Titulo", Texto(permisos->Value("titulo")));
    rs->Value("NombreModulo", Texto(permisos->Value("nombremodulo")));
    rs->Value("NombreRpt", Variant(""));
    rs->Value("Usos", Variant(""));
    rs->Value("FiltroUF", permisos->Value("filtrouf"));
    rs->Value("DistinguirTE", Variant(false));
    rs->Value("PermitirADD", Variant(m.add));
    rs->Value("PermitirEDIT", Variant(m.edit));
    rs->Value("PermitirDELETE", Variant(m.del));
    rs->Value("PermitirADDS", Variant(d.add));
    rs->Value("PermitirEDITS", Variant(d.edit));
    rs->Value("PermitirDELETES", Variant(d.del));
    rs->Update();
  }
  if (rs->RecordCount() > 0) rs->MoveFirst();
  Session().FormsRS = rs;
  return rs;
}

}  // namespace lum
