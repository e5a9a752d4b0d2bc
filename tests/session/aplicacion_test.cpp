// cAplicacion: creation resets, the session accessors shared by every object of a thread, the
// data environment assignment, the fixed statements and the event observer defaults.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "lumapp/contracts/companions/cEntornoDatos.h"
#include "lumapp/contracts/companions/cGlobales.h"
#include "lumapp/contracts/companions/cLectorRecursos.h"
#include "lumapp/contracts/companions/cParametros.h"
#include "lumapp/contracts/companions/cSeccionesTexto.h"
#include "lumapp/session/cAplicacion.h"
#include "lumapp/state/SessionState.h"

namespace lum {
namespace {

// A connection that only answers what it is; enough to follow which one is the session's.
class FakeConnection : public Connection {
 public:
  // Sends no rows to the sink; these tests compare connections by pointer and do not need data.
  void Query(std::string_view, RowSink&) override {}
  int64_t Execute(std::string_view) override { return 0; }
  std::string_view Backend() const override { return "fake"; }
  bool IsOpen() const override { return true; }
  void Close() override {}
};

class Aplicacion : public ::testing::Test {
 protected:
  // The session state belongs to the thread and outlives each cAplicacion, so values left here
  // would be seen by the next test. Version and parameters need no clearing because creating a
  // cAplicacion resets them.
  void TearDown() override {
    SessionState& s = Session();
    s.CN = nullptr;
    s.EntornoDatos = nullptr;
    s.FormsRS = nullptr;
    s.NombreUsuario.clear();
    s.ClaveUsuario.clear();
    s.AppPath.clear();
    s.ModoDepuracion = false;
  }
};

// Fills the session through a first object, creates a second one, and then checks what that
// creation reset, what it kept and what belongs to a single object.
TEST_F(Aplicacion, CreationResetsVersionDebugConnectionAndParameters) {
  cAplicacion first;
  auto cn = std::make_shared<FakeConnection>();
  auto rs = std::make_shared<Recordset>();
  auto ed = std::make_shared<cEntornoDatos>(cn);
  first.VersionPrg("3.2");
  first.ModoDepuracion(true);
  first.EntornoDatos(ed);  // also sets CN
  first.NombreUsuario("ana");
  first.ClaveUsuario("s3cret");
  first.AppPath("/srv/app");
  first.FormsRS(rs);
  // Keeping this pointer holds the old collection alive, so the later inequality cannot fail
  // through a reused address.
  auto oldParams = first.ParametrosAPP();
  oldParams->Add("A", "TEXTO", "", Variant(), "", Variant(), false, "", "");
  // Written straight to the session state, to show that creation leaves these three values as they
  // were.
  Session().PUESTO = 7;
  Session().NOMPUESTO = "Caja 7";
  Session().SUCURSAL = -3;
  first.IdxFormLoad = 12;

  // Creation itself is the step under test; nothing is called on the new object before the checks.
  cAplicacion second;
  // Reset for every object of the thread, the first one included.
  for (const cAplicacion* a : {&first, &second}) {
    EXPECT_EQ(a->VersionPrg(), "3.0");
    EXPECT_FALSE(a->ModoDepuracion());
    EXPECT_EQ(a->CN(), nullptr);
    // An ASSERT, because Count() is called through this pointer two lines further on.
    ASSERT_NE(a->ParametrosAPP(), nullptr);
    // The parameters are replaced by a new, empty collection; the old one is not emptied, so
    // whoever still holds it keeps its entry A.
    EXPECT_NE(a->ParametrosAPP(), oldParams);
    EXPECT_EQ(a->ParametrosAPP()->Count(), 0);
    // Kept.
    EXPECT_EQ(a->EntornoDatos(), ed);
    EXPECT_EQ(a->NombreUsuario(), "ana");
    EXPECT_EQ(a->ClaveUsuario(), "s3cret");
    EXPECT_EQ(a->AppPath(), "/srv/app");
    EXPECT_EQ(a->FormsRS(), rs);
  }
  EXPECT_EQ(Session().PUESTO, 7);
  EXPECT_EQ(Session().NOMPUESTO, "Caja 7");
  EXPECT_EQ(Session().SUCURSAL, -3);
  // Per object.
  EXPECT_EQ(first.IdxFormLoad, 12);
  EXPECT_EQ(second.IdxFormLoad, 0);
}

// Looks only at members held by the object itself; a new object starts with these empty whatever
// the session contains.
TEST_F(Aplicacion, NewObjectStartsEmpty) {
  cAplicacion a;
  EXPECT_EQ(a.FormLoad, nullptr);
  EXPECT_EQ(a.IdxFormLoad, 0);
  EXPECT_EQ(a.FileName, "");
  EXPECT_EQ(a.LastErrorDesc(), "");
  EXPECT_EQ(a.Eventos(), nullptr);
}

TEST_F(Aplicacion, AccessorsStoreValuesUnchangedAndShareThem) {
  cAplicacion a, b;
  // Outer blanks, an accent, an apostrophe and a trailing backslash would reveal trimming, quoting
  // or path clean-up in the accessors.
  a.NombreUsuario("  José O'Brien ");
  a.ClaveUsuario(" clave con blancos ");
  a.AppPath("C:\\Programa\\");
  a.VersionPrg("3.10 beta");
  a.ModoDepuracion(true);
  auto cn = std::make_shared<FakeConnection>();
  // Set through b and read through a below, the reverse of the texts above, so sharing is checked
  // in both directions.
  b.CN(cn);
  auto ps = std::make_shared<cParametros>();
  b.ParametrosAPP(ps);

  EXPECT_EQ(b.NombreUsuario(), "  José O'Brien ");
  EXPECT_EQ(b.ClaveUsuario(), " clave con blancos ");
  EXPECT_EQ(b.AppPath(), "C:\\Programa\\");
  EXPECT_EQ(b.VersionPrg(), "3.10 beta");
  EXPECT_TRUE(b.ModoDepuracion());
  EXPECT_EQ(a.CN(), cn);
  EXPECT_EQ(a.ParametrosAPP(), ps);
  // The session state is what the rest of the library reads.
  EXPECT_EQ(Session().NombreUsuario, "  José O'Brien ");
  EXPECT_TRUE(Session().ModoDepuracion);
  EXPECT_EQ(Session().CN, cn);
  // cGlobales has its own debug switch, which the application's does not touch.
  EXPECT_FALSE(Session().Globales().ModoDepuracion);
}

// Assigning an environment overwrites CN with whatever connection it carries, even none; the link
// runs one way only.
TEST_F(Aplicacion, EntornoDatosReplacesTheConnection) {
  cAplicacion a, b;
  auto own = std::make_shared<FakeConnection>();
  auto carried = std::make_shared<FakeConnection>();
  a.CN(own);
  auto ed = std::make_shared<cEntornoDatos>(carried);
  // Assigned through b while the connection was set through a; both read the same session, so a
  // sees the replacement.
  b.EntornoDatos(ed);
  EXPECT_EQ(a.CN(), carried);
  EXPECT_EQ(a.EntornoDatos(), ed);

  // An environment without a connection, and none at all, leave no connection.
  a.CN(own);
  a.EntornoDatos(std::make_shared<cEntornoDatos>());
  EXPECT_EQ(b.CN(), nullptr);
  // Puts a connection back first, so that the null found next comes from the null environment and
  // not from the step before.
  a.CN(own);
  a.EntornoDatos(nullptr);
  EXPECT_EQ(b.CN(), nullptr);
  EXPECT_EQ(b.EntornoDatos(), nullptr);

  // Assigning CN afterwards does not change the environment.
  a.EntornoDatos(ed);
  a.CN(own);
  EXPECT_EQ(ed->Conexion(), carried);
}

TEST_F(Aplicacion, SqlFormsAndSqlCamposAreTheFixedTexts) {
  cAplicacion a;
  // Compared character by character, including the double blank before IdComplemento and the blank
  // before the comma after NomCampoPri; a tidied statement would fail.
  const std::string forms =
      "SELECT IdForm, ObjetoSQL, Modulo, Tipo_Obj_SQL, FormPRG, Titulo, Tabla, Llave, "
      "PrimerEnfoque, Llave1, Llave2,  IdComplemento, SePuedeAgregar, SePuedeModificar, "
      "SePuedeEliminar, VerFormPred, TieneDetalles, NomDet, NomCampoPri , NomCampoSec, QueryST, "
      "Filtro, ContextoAyuda FROM formularios WHERE IdForm <> '12_01' AND IdForm <> '12_99' ";
  const std::string campos =
      "SELECT IndexC, NomCampo, Titulo, Ancho, AnchoTitulo, Alto, Alineacion, Estilo, "
      "ValorPredeterminado, Formato, FormaGenerar, Formula, FormOrigen, LongitudMin, MensajeBE, "
      "Tabla, Campo, Tipo, Origen, B_TipoOrigen, B_SQL, B_IdCampoDep, B_IdCampoDev, "
      "B_AnchoColumnas, B_Cantcampos, B_ForzarLista, B_AnchoDescrip, IdForm, LlaveComb, IdxST , "
      "EtiquetaST, AnchoTitST, AnchoST, OperacionST, FormatoST FROM campos Order By IndexC ";
  // The kind is asserted first because Text() is read from both values afterwards.
  ASSERT_TRUE(a.SqlForms().IsText());
  ASSERT_TRUE(a.SqlCampos().IsText());
  EXPECT_EQ(a.SqlForms().Text(), forms);
  EXPECT_EQ(a.SqlCampos().Text(), campos);
  EXPECT_EQ(a.SqlForms().Text().back(), ' ');
  EXPECT_EQ(a.SqlCampos().Text().back(), ' ');
}

// With no observer registered, Observador() still returns an object that can be called, so callers
// need no null check.
TEST_F(Aplicacion, ObserverDefaultsChangeNothing) {
  cAplicacion a;
  std::shared_ptr<cFormulario> frm;
  // Values that are neither empty nor default, so that a handler clearing or resetting an argument
  // would show.
  std::string cod = "01_01", file = "x.cfg", usos = "V";
  bool distinguir = true, cancel = false, cancelar = false;
  a.Observador().BuscarConf(cod, file, distinguir, usos, cancel);
  a.Observador().VerificarConexion(cancel);
  a.Observador().FormPrev(frm, cancelar);
  EXPECT_EQ(cod, "01_01");
  EXPECT_EQ(file, "x.cfg");
  EXPECT_EQ(usos, "V");
  EXPECT_TRUE(distinguir);
  EXPECT_FALSE(cancel);
  EXPECT_FALSE(cancelar);
}

TEST_F(Aplicacion, RegisteredObserverReceivesTheEventsAndWritesBack) {
  struct Host : cAplicacionEventos {
    // Counts only the two overridden events; the default FormPrev leaves it at 2.
    int calls = 0;
    void BuscarConf(std::string& CodForm, std::string& FileName, bool& DistinguirTipoEmp,
                    std::string&, bool&) override {
      ++calls;
      // Builds on the incoming value, so "01" has to arrive and "02_01" has to come back for the
      // check below to pass.
      CodForm = "02_" + CodForm;
      FileName = "otro.cfg";
      DistinguirTipoEmp = false;
    }
    void VerificarConexion(bool& Cancel) override {
      ++calls;
      Cancel = true;
    }
  };
  cAplicacion a;
  auto host = std::make_shared<Host>();
  a.Eventos(host);
  std::string cod = "01", file, usos;
  bool distinguir = true, cancel = false;
  a.Observador().BuscarConf(cod, file, distinguir, usos, cancel);
  a.Observador().VerificarConexion(cancel);
  EXPECT_EQ(host->calls, 2);
  EXPECT_EQ(cod, "02_01");
  EXPECT_EQ(file, "otro.cfg");
  EXPECT_FALSE(distinguir);
  EXPECT_TRUE(cancel);
  // FormPrev is not overridden: the default leaves its arguments alone.
  std::shared_ptr<cFormulario> frm;
  bool cancelar = false;
  a.Observador().FormPrev(frm, cancelar);
  EXPECT_FALSE(cancelar);
  // Removing the observer brings the defaults back.
  a.Eventos(nullptr);
  // The host left this true and the default does not write to it, so it must be false beforehand
  // for the check to mean anything.
  cancel = false;
  a.Observador().VerificarConexion(cancel);
  EXPECT_FALSE(cancel);
  EXPECT_EQ(host->calls, 2);
}

TEST(SessionStateThreads, EachThreadHasItsOwnStateAndCompanions) {
  cAplicacion a;
  a.NombreUsuario("principal");
  a.VersionPrg("9.9");
  // Switched on here so that the false read in the other thread proves a separate cGlobales.
  Session().Globales().ModoDepuracion = true;
  cGlobales* mine = &Session().Globales();
  cLectorRecursos* lector = &Session().LectorRecursos();
  cSeccionesTexto* cutter = &Session().SeccionesTexto();
  // Created once, then the same object on every call.
  EXPECT_EQ(&Session().Globales(), mine);
  EXPECT_EQ(&Session().LectorRecursos(), lector);
  EXPECT_EQ(&Session().SeccionesTexto(), cutter);

  std::string otherUser, otherVersion;
  bool otherDebug = true;
  const void* otherGlobales = nullptr;
  std::thread t([&] {
    // Read before this thread creates a cAplicacion, so the values are those of an untouched
    // state: no user, version "3.0".
    otherUser = Session().NombreUsuario;
    otherVersion = Session().VersionPrg;
    otherDebug = Session().Globales().ModoDepuracion;
    otherGlobales = &Session().Globales();
    cAplicacion b;  // resets this thread's state only
    b.VersionPrg("1.0");
  });
  // The results are written through captured references, so they may be read only after the join.
  t.join();
  EXPECT_EQ(otherUser, "");
  EXPECT_EQ(otherVersion, "3.0");
  EXPECT_FALSE(otherDebug);
  // Only the addresses are compared. This thread's object existed when the other address was
  // taken, so the two can differ only if they are separate objects.
  EXPECT_NE(otherGlobales, static_cast<const void*>(mine));
  // The other thread created a cAplicacion and set version "1.0", yet neither its reset nor its
  // value reached this thread.
  EXPECT_EQ(a.NombreUsuario(), "principal");
  EXPECT_EQ(a.VersionPrg(), "9.9");
  // This test does not use the Aplicacion fixture, so it undoes its session changes by hand.
  Session().Globales().ModoDepuracion = false;
  Session().NombreUsuario.clear();
}

}  // namespace
}  // namespace lum
