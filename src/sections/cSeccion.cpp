// cSeccion: members, the two loaders and the parameter list.
#include "lumapp/sections/cSeccion.h"

#include "base/null_default.h"
#include "lumapp/base/Convert.h"
#include "lumapp/base/Text.h"
#include "lumapp/routines/Dialogs.h"

namespace lum {

namespace {

constexpr const char* kSinSubFormulario =
    "Este Formulario tiene un error en la Configuración del SubFormulario";
constexpr const char* kSinClavePadre =
    "No ha definido una Clave Padre que permita Vincular el SubFormulario";
constexpr const char* kSinClaveHija =
    "No ha definido una Clave Hija que permita Vincular el SubFormulario";

// A catalogue column read with its default for Null.
struct Columna {
  Recordset& rs;
  Variant Valor(std::string_view c) const { return rs.Value(c); }
  std::string Texto(std::string_view c) const { return TextOr(rs.Value(c)); }
  uint8_t Byte(std::string_view c) const { return ByteOr(rs.Value(c)); }
  int32_t Int32(std::string_view c) const { return Int32Or(rs.Value(c)); }
  bool Logico(std::string_view c, bool def) const { return BooleanOr(rs.Value(c), def); }
};

// A configuration key read with its default and converted by the caller.
struct Clave {
  const cConfigSeccion& ccf;
  std::string Texto(std::string_view k, const char* def = "") const {
    return ToText(ccf.Valor(k, Variant(def)));
  }
  uint8_t Byte(std::string_view k) const { return ToByte(ccf.Valor(k, Variant(uint8_t{0}))); }
  int32_t Int32(std::string_view k) const { return ToInt32(ccf.Valor(k, Variant(int32_t{0}))); }
  bool Logico(std::string_view k) const { return ToBoolean(ccf.Valor(k, Variant(false))); }
};

// A link column that is Null, empty or blanks only counts as missing.
bool Falta(const std::string& s) { return Trim(s).empty(); }

}  // namespace

cSeccion::cSeccion() : parametros_(std::make_shared<cParametros>()) {}
cSeccion::~cSeccion() = default;

// The first call fixes the number and also sets Nivel; later calls change nothing. ID(2) followed
// by ID(5) leaves both at 2.
void cSeccion::ID(uint8_t value) {
  if (idSet_) return;
  idSet_ = true;
  id_ = value;
  Nivel = value;
}

// The field list is created on first use, so callers always get a usable pointer.
const cCamposPtr& cSeccion::Campos() {
  if (!campos_) campos_ = std::make_shared<cCampos>();
  return campos_;
}

// Splits the table text into a main and a secondary name, in lower case: "Pedidos,Lineas" gives
// "pedidos" and "lineas". One name alone leaves TablaSec empty, and blank text leaves both empty.
void cSeccion::Tablas(const std::string& tabla) {
  TablaPri.clear();
  TablaSec.clear();
  if (Trim(tabla).empty()) return;
  const std::vector<std::string> piezas = Split(Lower(tabla), ",", 2);
  TablaPri = piezas[0];
  if (piezas.size() > 1) TablaSec = piezas[1];
}

// Whichever of the two keys is filled supplies the other: an empty LlaveUnica with Llave1 "id"
// ends with both "id". Two different keys stay as they are, and two empty ones stay empty. Both
// must be loaded before the call.
void cSeccion::CompletarLlaves() {
  if (LlaveUnica.empty()) LlaveUnica = Llave1;
  if (Llave1.empty()) Llave1 = LlaveUnica;
}

// The sub-form link, read through `leer` (NomDet, NomCampoPri, NomCampoSec; Null reads as ""),
// when TieneSub. A blank detail name links nothing: the detail query would otherwise match an
// unrelated form; the sub-form's object is then cleared and the section keeps its own. A missing
// key keeps the sub-form's object as NomDet gave it.
void cSeccion::Enlazar(const std::function<std::string(const char*)>& leer) {
  ClavePadre.clear();
  ClaveHija.clear();
  if (!TieneSub) return;
  const std::string nomDet = leer("NomDet");
  if (Falta(nomDet)) {
    ObjetoSqlSub.clear();
    return EnlaceRoto(kSinSubFormulario);
  }
  ObjetoSqlSub = nomDet;
  const std::string padre = leer("NomCampoPri");
  if (Falta(padre)) return EnlaceRoto(kSinClavePadre);
  ClavePadre = padre;
  const std::string hija = leer("NomCampoSec");
  if (Falta(hija)) return EnlaceRoto(kSinClaveHija);
  ClaveHija = hija;
}

// An incomplete sub-form link: the sub-form is switched off, the link columns cleared, and the
// author is told.
void cSeccion::EnlaceRoto(const char* mensaje) {
  TieneSub = false;
  ClavePadre.clear();
  ClaveHija.clear();
  CurrentDialogs().MessageBox(mensaje, MsgBoxButtons::OK, MsgBoxIcon::None, "");
}

void cSeccion::Cargar(const RecordsetPtr& rs) {
  if (rs) Cargar(*rs);
}

void cSeccion::Cargar(Recordset& rs) {
  if (rs.State() != adStateOpen || rs.RecordCount() <= 0) return;
  rs.MoveFirst();
  const Columna c{rs};

  CodForm = ToText(c.Valor("IdForm"));
  Campos()->IdForm(CodForm);
  Titulo = c.Texto("Titulo");
  ObjetoSQL = c.Texto("ObjetoSQL");
  TipoSQL = c.Texto("Tipo_Obj_SQL");
  Tablas(c.Texto("Tabla"));
  LlaveUnica = c.Texto("LLAVE");
  Llave1 = c.Texto("Llave1");
  Llave2 = c.Texto("Llave2");
  CompletarLlaves();
  PrimerEnfoque = c.Byte("PrimerEnfoque");
  TieneSub = c.Logico("TieneDetalles", false);

  Enlazar([&](const char* columna) { return c.Texto(columna); });

  MostrarHasta = c.Byte("MostrarHasta");
  VistaPred = c.Logico("VerFormPred", true) ? cVista::VistaForm : cVista::VistaHoja;
  ContextoAyuda = c.Int32("ContextoAyuda");
}

void cSeccion::CargarRes(const std::shared_ptr<cConfigSeccion>& ccf) {
  if (ccf) CargarRes(*ccf);
}

void cSeccion::CargarRes(const cConfigSeccion& ccf) {
  // An empty configuration leaves every member untouched instead of resetting it to defaults.
  if (ccf.Count() == 0) return;
  const Clave k{ccf};

  CodForm = k.Texto("IdForm");
  Campos()->IdForm(CodForm);
  Titulo = k.Texto("Titulo");
  ObjetoSQL = k.Texto("ObjetoSQL");
  TipoSQL = k.Texto("Tipo_Obj_SQL");
  ModoRefresh = k.Texto("ModoRefresh", "Normal");
  SepPar = k.Texto("SepPar");
  SQL = k.Texto("SQL");
  Tablas(k.Texto("Tabla"));
  LlaveUnica = k.Texto("Llave");
  Llave1 = k.Texto("Llave1");
  Llave2 = k.Texto("Llave2");
  CompletarLlaves();
  PrimerEnfoque = k.Byte("PrimerEnfoque");
  TieneSub = k.Logico("TieneDetalles");

  Enlazar([&](const char* clave) { return k.Texto(clave); });

  MostrarHasta = k.Byte("MostrarHasta");
  VistaPred = k.Logico("VerFormPred") ? cVista::VistaForm : cVista::VistaHoja;
  VistaLst = k.Texto("VistaLst");
  VistaVal = k.Texto("VistaVal");
  VistaEst = k.Texto("VistaEst");
  VistaAux = k.Texto("VistaAux");
  ControlPV = k.Logico("ControlPV");
  ControlCxC = k.Logico("ControlCxC");
  ControlExis = k.Logico("ControlExis");
  PermitirCN = k.Logico("PermitirCN");
  // Replaces the whole parameter list, even when the key is absent: the empty default text then
  // yields an empty list.
  StrToParam(k.Texto("Parametros"));
  ContextoAyuda = k.Int32("ContextoAyuda");
}

// Builds the parameter list from comma-separated name=value pieces. "a=x, b" gives a with value
// "X" and b with an empty value and tieneValor false. Values are put in upper case, while names
// keep their case.
void cSeccion::StrToParam(const std::string& DefPar) {
  // A new list is allocated rather than the old one emptied, so anyone still sharing the old
  // pointer keeps its contents.
  parametros_ = std::make_shared<cParametros>();
  // Shorter than three characters (code points, not bytes): no list.
  if (CodePoints(DefPar) < 3) return;
  for (const std::string& pieza : Split(DefPar, U',')) {
    const std::string_view p = Trim(pieza);
    // Blank pieces, as between two adjacent commas, add no parameter.
    if (p.empty()) continue;
    const std::vector<std::string> partes = Split(p, U'=');
    const std::string nombre(Trim(partes[0]));
    // Keeps a bare name distinguishable from a name with a value, since valor is an empty string
    // when there is no "=".
    const bool tieneValor = partes.size() > 1;
    const std::string valor = tieneValor ? Upper(Trim(partes[1])) : std::string();
    cParametroPtr prm =
        parametros_->Add(nombre, "TEXTO", "", Variant(""), "", Variant(valor), tieneValor, "", "");
    if (prm) prm->Objeto = nullptr;
  }
}

}  // namespace lum
