#include "lumapp/session/cAplicacion.h"

#include "lumapp/base/Text.h"
#include "lumapp/contracts/SqlLiterals.h"
#include "lumapp/contracts/companions/cEntornoDatos.h"
#include "lumapp/contracts/companions/cParametros.h"
#include "lumapp/routines/Trap.h"
#include "lumapp/state/SessionState.h"

namespace lum {

namespace {

// The permission rows of every user: forms joined with the user's permissions and the forms'
// modules, with the effective rights (-1 when both the user and the form allow it, 0 otherwise).
constexpr const char* kPermisos =
    "SELECT uf.CodForm, mp.NombreModulo, f.Titulo, f.Filtro AS FiltroF, uf.Filtro AS FiltroUF, "
    "uf.VER, uf.INSERTAR, uf.EDITAR, uf.ELIMINAR, f.SePuedeAgregar, f.SePuedeModificar, "
    "f.SePuedeEliminar, f.ObjetoSQL, f.Tipo_Obj_SQL, uf.CodUser, f.Modulo, f.FormPRG, "
    "uf.IdPermiso, ContextoAyuda, "
    "IF(uf.INSERTAR AND f.SePuedeAgregar, -1, 0) AS PermitirADD, "
    "IF(uf.EDITAR AND f.SePuedeModificar, -1, 0) AS PermitirEDIT, "
    "IF(uf.ELIMINAR AND f.SePuedeEliminar, -1, 0) AS PermitirDELETE "
    "FROM formularios AS f "
    "INNER JOIN usuariosform AS uf ON f.IdForm = uf.CodForm "
    "INNER JOIN modulosprog AS mp ON mp.IdMod = f.Modulo "
    "ORDER BY CodForm";

constexpr const char* kSqlForms =
    "SELECT IdForm, ObjetoSQL, Modulo, Tipo_Obj_SQL, FormPRG, Titulo, Tabla, Llave, "
    "PrimerEnfoque, Llave1, Llave2,  IdComplemento, SePuedeAgregar, SePuedeModificar, "
    "SePuedeEliminar, VerFormPred, TieneDetalles, NomDet, NomCampoPri , NomCampoSec, QueryST, "
    "Filtro, ContextoAyuda FROM formularios WHERE IdForm <> '12_01' AND IdForm <> '12_99' ";

constexpr const char* kSqlCampos =
    "SELECT IndexC, NomCampo, Titulo, Ancho, AnchoTitulo, Alto, Alineacion, Estilo, "
    "ValorPredeterminado, Formato, FormaGenerar, Formula, FormOrigen, LongitudMin, MensajeBE, "
    "Tabla, Campo, Tipo, Origen, B_TipoOrigen, B_SQL, B_IdCampoDep, B_IdCampoDev, "
    "B_AnchoColumnas, B_Cantcampos, B_ForzarLista, B_AnchoDescrip, IdForm, LlaveComb, IdxST , "
    "EtiquetaST, AnchoTitST, AnchoST, OperacionST, FormatoST FROM campos Order By IndexC ";

}  // namespace

cAplicacion::cAplicacion() {
  SessionState& s = Session();
  s.VersionPrg = "3.0";
  s.ParametrosAPP = std::make_shared<cParametros>();
  s.ParametrosPrg = std::make_shared<ParametrosPrgCol>();
  s.ModoDepuracion = false;
  s.CN = nullptr;
}

cAplicacion::~cAplicacion() = default;

cAplicacionEventos& cAplicacion::Observador() const {
  static thread_local cAplicacionEventos defaults;
  return eventos_ ? *eventos_ : defaults;
}

std::string cAplicacion::StrMenuBD() const {
  std::string sql;
  // Building fails only on a user name the literal writer refuses; the result is then "".
  Trap trap = Trap::Silent(true);
  trap.Step([&] {
    sql = "SELECT * FROM (" + Lower(kPermisos) +
          ") AS z WHERE CodUser = " + SqlText(Session().NombreUsuario) +
          " ORDER BY CodForm, IdPermiso;";
  });
  return sql;
}

Variant cAplicacion::SqlForms() const { return Variant(kSqlForms); }
Variant cAplicacion::SqlCampos() const { return Variant(kSqlCampos); }

const RecordsetPtr& cAplicacion::FormsRS() const { return Session().FormsRS; }
void cAplicacion::FormsRS(RecordsetPtr rs) { Session().FormsRS = std::move(rs); }

const ConnectionPtr& cAplicacion::CN() const { return Session().CN; }
void cAplicacion::CN(ConnectionPtr cn) { Session().CN = std::move(cn); }

const std::shared_ptr<cEntornoDatos>& cAplicacion::EntornoDatos() const {
  return Session().EntornoDatos;
}
void cAplicacion::EntornoDatos(std::shared_ptr<cEntornoDatos> ed) {
  SessionState& s = Session();
  s.EntornoDatos = std::move(ed);
  s.CN = s.EntornoDatos ? s.EntornoDatos->Conexion() : nullptr;
}

bool cAplicacion::ModoDepuracion() const { return Session().ModoDepuracion; }
void cAplicacion::ModoDepuracion(bool on) { Session().ModoDepuracion = on; }

const std::string& cAplicacion::NombreUsuario() const { return Session().NombreUsuario; }
void cAplicacion::NombreUsuario(const std::string& v) { Session().NombreUsuario = v; }

const std::string& cAplicacion::ClaveUsuario() const { return Session().ClaveUsuario; }
void cAplicacion::ClaveUsuario(const std::string& v) { Session().ClaveUsuario = v; }

const std::string& cAplicacion::AppPath() const { return Session().AppPath; }
void cAplicacion::AppPath(const std::string& v) { Session().AppPath = v; }

const std::string& cAplicacion::VersionPrg() const { return Session().VersionPrg; }
void cAplicacion::VersionPrg(const std::string& v) { Session().VersionPrg = v; }

const std::shared_ptr<cParametros>& cAplicacion::ParametrosAPP() const {
  return Session().ParametrosAPP;
}
void cAplicacion::ParametrosAPP(std::shared_ptr<cParametros> p) {
  Session().ParametrosAPP = std::move(p);
}

}  // namespace lum
