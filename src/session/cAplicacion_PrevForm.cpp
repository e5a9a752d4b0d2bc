// cAplicacion::PrevForm: opening a form definition with the user's filters and picks.
#include <optional>
#include <utility>
#include <vector>

#include "base/null_default.h"
#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/contracts/SqlLiterals.h"
#include "lumapp/forms/cFormulario.h"
#include "lumapp/routines/LumRutinas.h"
#include "lumapp/session/ListaPermitida.h"
#include "lumapp/session/cAplicacion.h"
#include "lumapp/state/SessionState.h"

namespace lum {

namespace {

constexpr const char* kSinComprobante =
    "No se ha asigando un comprobante en su perfil de usuario, consulte con el Administrador del "
    "Sistema";
constexpr const char* kSinCuenta =
    "No se ha asignado una cuenta en su perfil de usuario, consulte con el Administrador del "
    "Sistema";
constexpr size_t kMaxItems = 256;  // the item count is held in 8 bits

// A pick keyword: the list it offers and what the picked value becomes.
struct Escogida {
  const char* anchos;
  const char* columna;  // CampoWhere, the condition's column and the parameter's name
  const char* tabla;    // the parameter's table
  std::string sql;
};

// A parameter the opening gives the definition: a new one, or a new value for an existing one.
struct Cambio {
  cParametroPtr existente;
  std::string nombre, tipo, tabla, clave;
  Variant valor;
};

// The refusal of an opening: its reason goes to LastErrorDesc.
struct Rechazo {
  std::string motivo;
};

}  // namespace

void cAplicacion::PrevForm(std::shared_ptr<cFormulario>& oFrm) {
  bool cancelar = false;
  PrevForm(oFrm, cancelar);
}

void cAplicacion::PrevForm(std::shared_ptr<cFormulario>& oFrm, bool& Cancelar) {
  if (!oFrm) Raise(err::ObjectNotSet, "PrevForm needs a form definition");
  cFormulario& f = *oFrm;
  SessionState& s = Session();
  // The version is compared as text, by character codes: "3.10" counts as below "3.2".
  const bool antigua = s.VersionPrg < std::string("3.2");
  const std::string T = antigua ? "04_cuentas" : "06cuentas";

  if (f.FiltroForm.empty()) {
    f.CampoWhere.clear();
    f.ValorWhere.clear();
    f.FiltroWhere.clear();
    return;
  }
  // The keywords of this opening. A first opening takes the filter's items; a re-opening walks
  // the parameters the first one gave, first to last, and refreshes each in place, so that the
  // definition keeps the restrictions it was first opened with whatever its filter says now.
  struct Paso {
    std::string clave;
    cParametroPtr parametro;  // re-opening: the parameter that carries the keyword
  };
  std::vector<Paso> pasos;
  const bool reapertura = f.prmts && f.prmts->Count() > 0;
  if (reapertura) {
    for (const cParametroPtr& p : *f.prmts) pasos.push_back({Upper(Trim(p->PalabraClave())), p});
  } else {
    const std::vector<std::string> items = Split(f.FiltroForm, U'|');
    if (items.size() > kMaxItems) {
      Raise(err::Overflow, "Overflow: the form's filter has more than 256 keywords");
    }
    for (const std::string& item : items) pasos.push_back({Upper(Trim(item)), nullptr});
  }

  // The allowed list of the user's permission row, read when a keyword first needs it.
  std::optional<std::string> lista;
  const auto Lista = [&]() -> const std::string& {
    if (!lista) {
      if (!s.FormsRS) Raise(err::ObjectNotSet, "The forms recordset of the session is not set");
      lista = TextOr(s.FormsRS->Value("FiltroUF"));
    }
    return *lista;
  };
  const auto Blanca = [&] { return Trim(Lista()).empty(); };
  // The list as IN( ) items, refusing a blank or unreadable one.
  const auto En = [&](const char* sinLista) {
    if (Blanca()) throw Rechazo{sinLista};
    try {
      return ListaPermitidaSql(Lista());
    } catch (const Failure& e) {
      throw Rechazo{e.Description()};
    }
  };

  // Everything is worked out first; the definition changes only when the opening completes, so a
  // cancelled pick or a refusal leaves it, and its parameters, as they were.
  std::vector<Cambio> cambios;
  const Paso* paso = nullptr;  // the keyword being worked out
  const auto Parametro = [&](const std::string& clave, const char* nombre, const char* tipo,
                             const char* tabla, Variant valor) {
    cambios.push_back(Cambio{paso->parametro, nombre, tipo, tabla, clave, std::move(valor)});
  };

  LumRutinas rutinas;
  std::string filtro, campo, valor;
  try {
    for (const Paso& p : pasos) {
      paso = &p;
      const std::string& clave = p.clave;
      std::string condicion;
      std::optional<Escogida> pick;
      const auto Comprobantes = [&](const char* where) {
        return Escogida{"800; 4000", "TipoDocumento", "comprobantes",
                        std::string("SELECT * FROM comprobantes c ") + where +
                            " AND (IdComprobante IN(" + En(kSinComprobante) + ") )"};
      };
      const auto Cuentas = [&](const std::string& where) {
        return Escogida{"1200; 4000", "Cuenta", "",
                        "SELECT Codigo as Cuenta, Descripcion FROM " + T + where};
      };
      if (clave == "ESCOGERCOMPROBANTE") {
        pick = Escogida{"800; 4000", "TipoComprobante", "comprobantes",
                        "SELECT * FROM comprobantes WHERE IdComprobante IN(" +
                            En(kSinComprobante) + ")"};
      } else if (clave == "DEVCLT" || clave == "DOCVENTA") {
        pick = Comprobantes((" WHERE(c.CategoriaDoc = '" + clave + "')").c_str());
      } else if (clave == "ESCOGERDE") {
        pick = Comprobantes(" WHERE(c.Submodulo = 'ENTRADAS') AND !(c.FormEspecifico)");
      } else if (clave == "ESCOGERDS") {
        pick = Comprobantes(" WHERE(c.Submodulo = 'SALIDAS') AND !(c.FormEspecifico)");
      } else if (clave == "ESCOGERTD" || clave == "TIPODOCUMENTO") {
        pick = Comprobantes(" WHERE(c.Submodulo IN('ENTRADAS', 'SALIDAS'))");
      } else if (clave == "ESCOGERCARTERA") {
        pick = Cuentas(" WHERE Codigo IN(" + En(kSinCuenta) + ")");
      } else if (clave == "ESCOGERCTACXC" || clave == "ESCOGERCTACXP") {
        // A blank allowed list offers every account of the family that carries opening balances.
        const std::string familia = clave == "ESCOGERCTACXC" ? "1" : "2";
        pick = Blanca() ? Cuentas(" WHERE ManejaSaldosIniciales AND Codigo LIKE '" + familia +
                                  "%' ")
                        : Cuentas(" WHERE Codigo LIKE '" + familia + "%' AND Codigo IN(" +
                                  En(kSinCuenta) + ")");
      } else if (clave == "ESCOGERCUENTA") {
        pick = Cuentas("");
      } else if (clave == "AFECTAR" || clave == "PUESTO") {
        const std::string puesto = std::to_string(s.PUESTO);
        condicion = (antigua ? "Afectar = " : "Puesto = ") + SqlText(puesto);
        if (!antigua) Parametro(clave, "Puesto", "TEXTO", "", Variant(s.PUESTO));
      } else if (clave == "FECHA" || clave == "FECHASESION") {
        const char* nombre = clave == "FECHA" ? "Fecha" : "FechaSesion";
        condicion = std::string(nombre) + " = " + SqlText(rutinas.FechaAMD(s.FECHAPROG));
        Parametro(clave, nombre, "Fecha", "", Variant(s.FECHAPROG));
      } else if (clave == "MESACT" || clave == "MES" || clave == "CODMES") {
        const char* nombre = clave == "CODMES" && antigua ? "CodMes" : "Mes";
        condicion = std::string(nombre) + " = " + SqlText(s.MESABIERTO);
        Parametro(clave, nombre, "Texto", "", Variant(s.MESABIERTO));
      } else if (clave == "SUCURSAL") {
        condicion = "Sucursal = " + std::to_string(s.SUCURSAL);
        Parametro(clave, "Sucursal", "Texto", "", Variant(s.SUCURSAL));
      }

      if (pick) {
        Variant elegido;
        std::string descripcion, registro;
        int32_t filas = 0;
        if (!rutinas.Escoger(pick->anchos, "", 0, elegido, pick->sql, descripcion, registro,
                             filas, "BOUND", "", "")) {
          Cancelar = true;
          return;
        }
        campo = pick->columna;
        valor = ToText(elegido);
        condicion = campo + " = " + SqlText(valor);
        Parametro(clave, pick->columna, "TEXTO", pick->tabla, Variant(valor));
      }

      if (filtro.size() > 3) {
        if (condicion.size() > 3) filtro += " AND " + condicion;
      } else {
        filtro = condicion;
      }
    }
  } catch (const Rechazo& r) {
    lastErrorDesc_ = r.motivo;
    Cancelar = true;
    return;
  }

  if (!f.prmts) f.prmts = std::make_shared<cParametros>();
  for (Cambio& c : cambios) {
    if (c.existente) {
      c.existente->Valor = c.valor;
    } else {
      f.prmts->Add(c.nombre, c.tipo, "", Variant(), c.tabla, c.valor, true, c.clave, "");
    }
  }
  if (filtro.size() > 3) {
    filtro = " WHERE " + filtro;
    if (f.prmts->Count() == 0) f.prmts.reset();
  }
  f.CampoWhere = campo;
  f.ValorWhere = valor;
  f.FiltroWhere = filtro;
}

}  // namespace lum
