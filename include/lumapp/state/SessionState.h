#pragma once
// The library-wide session state: one per host thread, shared by every application object of
// that thread and read directly by every subsystem. Reached only through lum::Session().
#include <cstdint>
#include <memory>
#include <string>

#include "lumapp/base/Collection.h"
#include "lumapp/base/Date.h"
#include "lumapp/base/Regional.h"
#include "lumapp/contracts/Connection.h"
#include "lumapp/contracts/Recordset.h"

namespace lum {

class Dialogs;  // the dialogs port (routines); the current one, or none for the headless default
class cEntornoDatos;
class cParametros;
class cGlobales;
class cLectorRecursos;
class cSeccionesTexto;
class cParametroGral;  // a program parameter (session)

// The program parameters, keyed by their ID.
using ParametrosPrgCol = Collection<std::shared_ptr<cParametroGral>>;

struct LUM_API SessionState {
  std::string NombreUsuario;
  std::string ClaveUsuario;  // held in memory for the host; never used, logged or stored
  ConnectionPtr CN;
  std::shared_ptr<cEntornoDatos> EntornoDatos;
  RecordsetPtr FormsRS;
  bool ModoDepuracion = false;
  std::string VersionPrg = "3.0";
  std::string AppPath;
  std::shared_ptr<cParametros> ParametrosAPP;
  std::shared_ptr<ParametrosPrgCol> ParametrosPrg;

  // Session variables set by the program parameters.
  Date FECHAPROG;
  uint8_t PUESTO = 0;
  std::string NOMPUESTO;
  std::string MESABIERTO;
  int16_t SUCURSAL = 0;

  // The dialogs the library shows its windows and message boxes through; none = headless.
  std::shared_ptr<lum::Dialogs> Dialogs;

  // The per-thread companion objects, created on first use.
  cGlobales& Globales();
  cLectorRecursos& LectorRecursos();
  cSeccionesTexto& SeccionesTexto();

  // Regional settings and the clock of this thread.
  lum::Regional& Regional() { return lum::Regional::Current(); }

  SessionState();
  ~SessionState();
  SessionState(const SessionState&) = delete;
  SessionState& operator=(const SessionState&) = delete;

 private:
  std::unique_ptr<cGlobales> globales_;
  std::unique_ptr<cLectorRecursos> lector_;
  std::unique_ptr<cSeccionesTexto> secciones_;
};

// The session state of the calling thread.
LUM_API SessionState& Session();

}  // namespace lum
