#pragma once
// cAplicacion: the root object of the library. The host creates one per working session, hands
// it the connection (or a data environment carrying one), the user, the forms recordset, the
// application path and the program version, and asks it for form definitions.
//
// Most members are views of the per-thread session state (lum::Session()), shared by every
// application object of the thread: they store and return values unchanged. Creating an object
// resets, in that shared state, VersionPrg to "3.0", ModoDepuracion to False, CN to none and
// ParametrosAPP to a new empty set; everything else keeps its value.
//
// ClaveUsuario is kept in memory for the host only: the library never uses, logs or shows it.
#include <cstdint>
#include <memory>
#include <string>

#include "lumapp/base/Object.h"
#include "lumapp/base/Variant.h"
#include "lumapp/contracts/Connection.h"
#include "lumapp/contracts/Recordset.h"
#include "lumapp/session/cAplicacionEventos.h"

namespace lum {

class cFormulario;
class cEntornoDatos;
class cParametros;

class cAplicacion : public Object {
 public:
  cAplicacion();
  ~cAplicacion() override;
  cAplicacion(const cAplicacion&) = delete;
  cAplicacion& operator=(const cAplicacion&) = delete;

  // The definition handed out by the last successful request; the host may assign it too.
  std::shared_ptr<cFormulario> FormLoad;
  // Kept for the host; the library only initialises it.
  int16_t IdxFormLoad = 0;
  // The configuration file name offered to the host in BuscarConf and used for the load: not
  // empty loads from configuration text, empty from the catalogue. Kept between requests.
  std::string FileName;

  // The reason of the last refusal recorded by form opening; never cleared.
  const std::string& LastErrorDesc() const { return lastErrorDesc_; }

  // The event observer; none means the defaults (nothing cancelled, nothing changed).
  const std::shared_ptr<cAplicacionEventos>& Eventos() const { return eventos_; }
  void Eventos(std::shared_ptr<cAplicacionEventos> e) { eventos_ = std::move(e); }
  // The registered observer, or one that changes nothing when none is registered.
  cAplicacionEventos& Observador() const;

  // The statement that lists every form permission of the user NombreUsuario, "" when it cannot
  // be built (a user name that is not valid UTF-8).
  std::string StrMenuBD() const;
  // Builds the forms recordset of NombreUsuario from the permission statement run on CN, makes it
  // the session's FormsRS and returns it. One row per permission row, with the columns CodForm,
  // IdItem (the permission id as text), Titulo, NombreModulo, NombreRpt (""), DistinguirTE
  // (False), Usos (""), FiltroUF, the master rights PermitirADD/EDIT/DELETE and the detail rights
  // PermitirADDS/EDITS/DELETES, taken from the user's row of the detail form (the form whose
  // ObjetoSQL is the master's NomDet) or, without one, the master's own. Fails as the statements
  // do; no connection fails with 3709.
  RecordsetPtr CargarFormsRS();

  // Fixed catalogue statements over formularios and campos (each ends with a blank).
  Variant SqlForms() const;
  Variant SqlCampos() const;

  // The session state, shared by every application object of the thread.
  const RecordsetPtr& FormsRS() const;
  void FormsRS(RecordsetPtr rs);
  const ConnectionPtr& CN() const;
  void CN(ConnectionPtr cn);
  const std::shared_ptr<cEntornoDatos>& EntornoDatos() const;
  // Stores the environment and replaces CN by the connection it carries (none for none).
  void EntornoDatos(std::shared_ptr<cEntornoDatos> ed);
  bool ModoDepuracion() const;
  void ModoDepuracion(bool on);
  const std::string& NombreUsuario() const;
  void NombreUsuario(const std::string& v);
  const std::string& ClaveUsuario() const;
  void ClaveUsuario(const std::string& v);
  const std::string& AppPath() const;
  void AppPath(const std::string& v);
  const std::string& VersionPrg() const;
  void VersionPrg(const std::string& v);
  const std::shared_ptr<cParametros>& ParametrosAPP() const;
  void ParametrosAPP(std::shared_ptr<cParametros> p);

 private:
  std::string lastErrorDesc_;
  std::shared_ptr<cAplicacionEventos> eventos_;
};

}  // namespace lum
