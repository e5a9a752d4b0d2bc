// AddForm and RemoveForm: the permission check, the registry, the events and re-opening.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lumapp/base/Failure.h"
#include "lumapp/routines/FrmMsgBox.h"
#include "session/session_fixture.h"
#include "support/Failures.h"

namespace lum::test {
namespace {

// Records the events and answers them as told.
struct Eventos : cAplicacionEventos {
  // Entries stand in the order the events were raised, so a test can compare the whole list for
  // sequence or only back() for the last event.
  std::vector<std::string> log;
  // An empty string leaves the argument as AddForm passed it.
  std::string redirigir, archivo;
  bool cancelarBuscar = false, cancelarVerificar = false, cancelarPrev = false;
  void BuscarConf(std::string& CodForm, std::string& FileName, bool& DistinguirTipoEmp,
                  std::string& UsosTE, bool& Cancel) override {
    // Logged before the arguments are changed, so the entry shows what AddForm sent: "BuscarConf
    // FAC TE usos" means code FAC, DistinguirTipoEmp true and UsosTE "usos".
    log.push_back("BuscarConf " + CodForm + " " + (DistinguirTipoEmp ? "TE " : "- ") + UsosTE);
    if (!redirigir.empty()) CodForm = redirigir;
    if (!archivo.empty()) FileName = archivo;
    // Cleared on each call, so a definition whose DistinguirTE is false proves that AddForm took
    // the value written back.
    DistinguirTipoEmp = false;
    Cancel = cancelarBuscar;
  }
  void VerificarConexion(bool& Cancel) override {
    log.push_back("VerificarConexion");
    Cancel = cancelarVerificar;
  }
  void FormPrev(std::shared_ptr<cFormulario>& oFrm, bool& Cancelar) override {
    log.push_back("FormPrev " + oFrm->ID());
    Cancelar = cancelarPrev;
  }
};

class AddForm : public SessionTest {
 protected:
  // Prepares two catalogued forms, FAC and CLI, and four permission rows; the two rows without a
  // catalogue entry serve the refusal and failed-load cases. Branch 12 is the number expected
  // later in FAC's filter.
  void SetUp() override {
    SessionTest::SetUp();
    Catalogo();
    Session().SUCURSAL = 12;
    FormaCatalogo("FAC", "SUCURSAL");
    FormaCatalogo("CLI", "");
    Permiso("FAC", Variant("10"), Variant(Null), "Facturas");
    // The Null item is accepted and comes back as "-1", unlike the empty text of SINITEM below,
    // which is refused.
    Permiso("CLI", Variant(Null), Variant(Null), "Clientes");
    Permiso("SINITEM", Variant(""), Variant(Null));
    // Permitted but not in the catalogue, so it passes the permission check and fails only at the
    // load.
    Permiso("NOCAT", Variant("30"), Variant(Null));
    eventos = std::make_shared<Eventos>();
    app->Eventos(eventos);
  }
  // Takes copies, so what AddForm writes back into its arguments is lost here; tests that check
  // item, formPrg or code call app->AddForm with their own variables. The code comes first here
  // but last in AddForm.
  cFormularioPtr Pedir(std::string code, std::string item = "-1", std::string formPrg = "") {
    return app->AddForm(item, formPrg, code);
  }
  std::vector<std::string> Avisos() const {
    std::vector<std::string> out;
    for (const auto& m : dialogs->messageBoxes) out.push_back(m.text);
    return out;
  }
  std::shared_ptr<Eventos> eventos;
};

TEST_F(AddForm, RefusedRequestsShowTheNoticeAndRaiseNoEvent) {
  struct Case {
    bool emptyRs;
    std::string code, item, notice;
  };
  // In order: no permission rows at all, a code without a row, an item number without a row, and a
  // row whose item is empty text. The last two share one notice.
  const std::vector<Case> cases = {
      {true, "FAC", "-1", "Usted no tiene ningun permiso asignado en el Sistema"},
      {false, "OTRO", "-1", "No tiene permisos para usar este Formulario"},
      {false, "", "99", "Hay un error en la Asignacion de sus permisos"},
      {false, "SINITEM", "-1", "Hay un error en la Asignacion de sus permisos"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notice + " for " + c.code + "/" + c.item);
    // Held so that the filled recordset can be put back after the case that swaps in an empty one.
    const RecordsetPtr rows = Session().FormsRS;
    if (c.emptyRs) Session().FormsRS = FormsRS();
    dialogs->messageBoxes.clear();
    // Starts from a form that is not null, so the null check below shows that the refusal cleared
    // FormLoad.
    app->FormLoad = std::make_shared<cFormulario>();
    dialogs->Answer(MsgBoxResult::OK);
    EXPECT_EQ(Pedir(c.code, c.item), nullptr);
    EXPECT_EQ(Avisos(), std::vector<std::string>{c.notice});
    EXPECT_EQ(app->FormLoad, nullptr);
    // The log is not cleared between cases, so this also covers the earlier ones: permission is
    // decided before VerificarConexion.
    EXPECT_TRUE(eventos->log.empty());
    Session().FormsRS = rows;
  }
}

TEST_F(AddForm, FirstRequestLoadsRegistersAndOpens) {
  std::string item = "-1", formPrg, code = "fac";  // the code is found whatever its case
  cFormularioPtr f = app->AddForm(item, formPrg, code);
  ASSERT_NE(f, nullptr);
  // The connection is checked before the definition is looked for, and the event already carries
  // FAC although "fac" was requested.
  EXPECT_EQ(eventos->log, (std::vector<std::string>{"VerificarConexion", "BuscarConf FAC TE usos"}));
  EXPECT_EQ(item, "10");
  EXPECT_EQ(code, "FAC");
  EXPECT_EQ(formPrg, "frmFAC");
  EXPECT_EQ(app->FormLoad, f);
  EXPECT_EQ(f->ID(), "FAC");
  EXPECT_EQ(f->IdItem, "10");
  EXPECT_EQ(f->Titulo, "Facturas");
  EXPECT_EQ(f->NombreRpt, "rpt_FAC");
  EXPECT_FALSE(f->DistinguirTE);  // as the handler left it
  EXPECT_EQ(f->FiltroWhere, " WHERE Sucursal = 12");
  EXPECT_EQ(app->FormsCargados().Count(), 1);
  EXPECT_EQ(app->FormsCargados().Item(1), f);
  // The permission recordset is left standing on the row that matched.
  EXPECT_EQ(Session().FormsRS->Value("CodForm"), Variant("FAC"));

  // By menu item; a Null IdItem gives "-1", a FormPrg given is kept.
  item = "";
  std::string prg = "mio";
  code.clear();
  Session().FormsRS->MoveFirst();
  cFormularioPtr cli = Pedir("CLI", "-1", "mio");
  ASSERT_NE(cli, nullptr);
  EXPECT_EQ(cli->IdItem, "-1");
  item = "10";
  // With the code empty, item "10" alone selects the FAC row, and the definition registered above
  // is returned.
  EXPECT_EQ(app->AddForm(item, prg, code), f);
  EXPECT_EQ(code, "FAC");
  EXPECT_EQ(prg, "mio");
}

TEST_F(AddForm, SecondRequestReopensTheRegisteredDefinitionWithoutLoading) {
  cFormularioPtr f = Pedir("FAC");
  ASSERT_NE(f, nullptr);
  // Leftovers from an earlier use; re-opening has to blank SqlForm in both sections.
  f->SeccionM()->SqlForm = "SELECT 1";
  f->SeccionM()->TieneSub = true;
  f->SeccionD()->SqlForm = "SELECT 2";
  cn->Execute("DROP TABLE campos");  // a second load would fail
  // A different branch shows that the filter is rebuilt on re-opening: 12 at the first request, 3
  // at the second.
  Session().SUCURSAL = 3;
  eventos->log.clear();
  app->FormLoad = nullptr;
  // Registry look-ups ignore letter case, as its keys do.
  EXPECT_EQ(Pedir("fac"), f);
  EXPECT_EQ(eventos->log, std::vector<std::string>{"VerificarConexion"});
  EXPECT_EQ(app->FormLoad, f);
  EXPECT_EQ(f->SeccionM()->SqlForm, "");
  EXPECT_EQ(f->SeccionD()->SqlForm, "");
  EXPECT_EQ(f->FiltroWhere, " WHERE Sucursal = 3");
  EXPECT_EQ(app->FormsCargados().Count(), 1);
  EXPECT_TRUE(Avisos().empty());
}

TEST_F(AddForm, HostCancelsThroughTheEvents) {
  eventos->cancelarBuscar = true;
  EXPECT_EQ(Pedir("FAC"), nullptr);
  // BuscarConf comes before registration, so cancelling it leaves nothing in the registry.
  EXPECT_EQ(app->FormsCargados().Count(), 0);
  eventos->cancelarBuscar = false;
  // Registers FAC, so the next refusal concerns a definition that needs no load.
  ASSERT_NE(Pedir("FAC"), nullptr);
  eventos->cancelarVerificar = true;
  EXPECT_EQ(Pedir("FAC"), nullptr);  // also for a registered definition
  EXPECT_EQ(app->FormLoad, nullptr);
  EXPECT_EQ(Pedir("CLI"), nullptr);
  // CLI is not registered, yet no BuscarConf follows: a cancelled connection check stops the
  // request before the search.
  EXPECT_EQ(eventos->log.back(), "VerificarConexion");
}

TEST_F(AddForm, BuscarConfRedirectsTheLoad) {
  eventos->redirigir = "CLI";
  std::string item = "-1", prg, code = "FAC";
  cFormularioPtr f = app->AddForm(item, prg, code);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(code, "CLI");
  // The form keeps the requested code as its ID and registry key, while CodForm and the filter
  // come from the definition that was loaded.
  EXPECT_EQ(f->ID(), "FAC");
  EXPECT_EQ(f->CodForm, "CLI");
  EXPECT_EQ(f->FiltroWhere, "");  // CLI's filter
  EXPECT_TRUE(app->FormsCargados().Exists("FAC"));
  EXPECT_FALSE(app->FormsCargados().Exists("CLI"));
}

TEST_F(AddForm, ADefinitionThatDidNotLoadIsNeverRegistered) {
  app->FormLoad = std::make_shared<cFormulario>();
  EXPECT_EQ(Pedir("NOCAT"), nullptr);
  EXPECT_EQ(app->FormLoad, nullptr);
  EXPECT_EQ(app->FormsCargados().Count(), 0);
  // A later request tries to load again.
  eventos->log.clear();
  EXPECT_EQ(Pedir("NOCAT"), nullptr);
  // Reaching BuscarConf again proves that the failed attempt left no entry behind, since a
  // registered form skips that event.
  EXPECT_EQ(eventos->log.back(), "BuscarConf NOCAT TE usos");
}

TEST_F(AddForm, OwnParameterTextRaisesFormPrevInstead) {
  cFormularioPtr f = Pedir("FAC");
  ASSERT_NE(f, nullptr);
  f->StrParametros = "  X=1 ";
  // A marker: the ordinary re-opening would replace it with " WHERE Sucursal = 12".
  f->FiltroWhere = "kept";
  eventos->log.clear();
  EXPECT_EQ(Pedir("FAC"), f);
  EXPECT_EQ(eventos->log, (std::vector<std::string>{"VerificarConexion", "FormPrev FAC"}));
  EXPECT_EQ(f->FiltroWhere, "kept");
  eventos->cancelarPrev = true;
  EXPECT_EQ(Pedir("FAC"), nullptr);
  EXPECT_EQ(app->FormLoad, nullptr);
}

TEST_F(AddForm, ARefusedOpeningEndsWithoutAFormButRegistered) {
  FormaCatalogo("TD", "ESCOGERTD");
  // The item is valid but the third value holds only blanks, so there is no voucher type to choose
  // from and the opening is refused without showing a pick list.
  Permiso("TD", Variant("40"), Variant("  "));
  EXPECT_EQ(Pedir("TD"), nullptr);
  EXPECT_EQ(app->LastErrorDesc().substr(0, 31), "No se ha asigando un comprobant");
  EXPECT_EQ(dialogs->pickLists, 0);
  EXPECT_TRUE(app->FormsCargados().Exists("TD"));
  // A cancelled pick ends the same way.
  FormaCatalogo("CO", "ESCOGERCOMPROBANTE");
  Permiso("CO", Variant("41"), Variant("'FV'"));
  // An empty answer stands for a cancelled pick; the next one chooses FV, which ends up in the
  // filter.
  Pick("");
  EXPECT_EQ(Pedir("CO"), nullptr);
  Pick("FV");
  cFormularioPtr f = Pedir("CO");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->FiltroWhere, " WHERE TipoComprobante = 'FV'");
}

TEST_F(AddForm, UnexpectedFailuresAreReportedOutsideDebugMode) {
  // A forms recordset without the NombreRpt column.
  auto rs = std::make_shared<Recordset>();
  rs->Fields().Append("CodForm", adVarWChar, 20);
  rs->Fields().Append("IdItem", adVarWChar, 20);
  rs->Open();
  rs->AddNew();
  rs->Value("CodForm", Variant("FAC"));
  rs->Value("IdItem", Variant("1"));
  rs->Update();
  Session().FormsRS = rs;

  dialogs->PressButton(0);  // Cancelar
  EXPECT_EQ(Pedir("FAC"), nullptr);
  ASSERT_EQ(dialogs->msgWindows.size(), 1u);
  EXPECT_EQ(dialogs->msgWindows[0].caption, "Error inesperado");
  // The first 22 characters reach up to the colon, so the check fixes the error number and not the
  // description after it.
  EXPECT_EQ(dialogs->msgWindows[0].message.substr(0, 22), "Ocurrio el error 3265:");
  EXPECT_EQ(app->FormsCargados().Count(), 0);

  app->ModoDepuracion(true);
  // In debug mode the same failure reaches the caller instead of the message window.
  EXPECT_EQ(FailureOf([&] { Pedir("FAC"); }), err::ItemNotFound);
}

TEST_F(AddForm, RemoveFormRemovesTheEntryItMatched) {
  cFormularioPtr fac = Pedir("FAC");
  cFormularioPtr cli = Pedir("CLI");
  ASSERT_TRUE(fac && cli);
  app->RemoveForm("nada");
  EXPECT_EQ(app->FormsCargados().Count(), 2);
  // Lower case matches the CLI entry, and FAC is then the only one left, at position 1.
  app->RemoveForm("cli");
  ASSERT_EQ(app->FormsCargados().Count(), 1);
  EXPECT_EQ(app->FormsCargados().Item(1), fac);
  // The next request loads it again.
  eventos->log.clear();
  cFormularioPtr again = Pedir("CLI");
  ASSERT_NE(again, nullptr);
  // The old form is still held by cli, so the new one cannot have reused its address and the
  // comparison is reliable.
  EXPECT_NE(again, cli);
  EXPECT_EQ(eventos->log.back(), "BuscarConf CLI TE usos");
}

}  // namespace
}  // namespace lum::test
