// The reference host on real windows, through whole requests on the demo catalogue: the menu of
// the user's forms, the notice for a form the user may not open, the opening picks in the pick
// list, a new record typed into the editors (a look-up through the pick list) and saved, an edit,
// a cancel, and the statements in the SQL viewer.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>

#include "FormView.h"
#include "HostWindow.h"
#include "lumapp/contracts/SqlScript.h"
#include "lumapp/contracts/companions/cEntornoDatos.h"
#include "lumapp/forms/cFormulario.h"
#include "qt/qt_fixture.h"
#include "support/DemoCatalogue.h"

namespace lum::qt::test {
namespace {

class LumHostTest : public QtWindowTest {
 protected:
  void SetUp() override {
    QtWindowTest::SetUp();
    Clock::Fix(Date::FromParts(2024, 3, 15, 9, 30));
    entorno_ = cEntornoDatos::Conectar("sqlite::memory:");
    const std::string script = lum::test::ReadSource("samples/catalogue.sql");
    ASSERT_FALSE(script.empty()) << "samples/catalogue.sql not found below LUM_SOURCE_DIR";
    RunScript(*entorno_->Conexion(), script);
    window_ = std::make_unique<HostWindow>();
    // The host sets its own dialogs; the fixture's drive the windows the test expects.
    Session().Dialogs = dialogs_;
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }
  void TearDown() override {
    window_.reset();
    // The session the host set up ends with the test.
    Session().EntornoDatos = nullptr;
    Session().CN = nullptr;
    Session().FormsRS = nullptr;
    Clock::Release();
    QtWindowTest::TearDown();
  }

  // The user picks the form in the menu; the form shown, or none.
  FormView* Elegir(const char* codigo) {
    QAction* a = window_->MenuFormularios()->findChild<QAction*>(codigo);
    if (!a) {
      ADD_FAILURE() << codigo << " is not in the menu";
      return nullptr;
    }
    const int antes = Tabs()->count();
    a->trigger();
    return Tabs()->count() > antes ? window_->Actual() : nullptr;
  }

  QTabWidget* Tabs() const { return window_->findChild<QTabWidget*>("Formularios"); }

  template <class W = QLineEdit>
  static W* Ed(FormView* v, const char* nombre) {
    W* w = v->findChild<W*>(nombre);
    EXPECT_NE(w, nullptr) << nombre;
    return w;
  }
  static void Click(FormView* v, const char* boton) {
    QPushButton* b = v->findChild<QPushButton*>(boton);
    ASSERT_NE(b, nullptr) << boton;
    ASSERT_TRUE(b->isEnabled()) << boton;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // Replaces an editor's text as the keyboard does.
  static void Escribir(QWidget* w, const char* texto) {
    w->setFocus();
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w, QString::fromUtf8(texto));
  }

  // One row of a statement, each column as text ("NULL" for Null).
  std::vector<std::string> Leer(const std::string& sql) {
    const RecordsetPtr rs = entorno_->Abrir(sql);
    std::vector<std::string> fila;
    if (rs->RecordCount() != 1) {
      ADD_FAILURE() << rs->RecordCount() << " rows for " << sql;
      return fila;
    }
    for (Field& f : rs->Fields()) {
      const Variant v = f.Value();
      fila.push_back(v.IsNull() ? "NULL" : v.ToText());
    }
    return fila;
  }

  cEntornoDatosPtr entorno_;
  std::unique_ptr<HostWindow> window_;
};

using Fila = std::vector<std::string>;


TEST_F(LumHostTest, NewInvoiceTypedIntoTheEditorsIsSaved) {
  window_->Entrar(entorno_, "ana");
  FormView* v = Elegir("FACTURAS");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Form()->FiltroWhere, " WHERE Sucursal = 1");
  // The branch's first invoice with its two lines.
  EXPECT_EQ(Ed(v, "NumFactura")->text().toStdString(), "1001");
  EXPECT_EQ(Ed(v, "CodCliente")->text().toStdString(), "C001");
  EXPECT_EQ(Ed<QLabel>(v, "CodClienteDesc")->text().toStdString(), "Almacenes El Sol");
  EXPECT_EQ(Ed<QTableWidget>(v, "Detalle")->rowCount(), 2);
  EXPECT_TRUE(Ed(v, "NumFactura")->isReadOnly());

  Click(v, "Nuevo");
  ASSERT_TRUE(v->Editando());
  // The defaults: the branch, the session's date and open month; blocked fields stay blocked.
  EXPECT_EQ(Ed(v, "Sucursal")->text().toStdString(), "1");
  EXPECT_EQ(Ed(v, "Fecha")->text().toStdString(), "15/03/2024");
  EXPECT_EQ(Ed(v, "Mes")->text().toStdString(), "2024-03");
  EXPECT_TRUE(Ed(v, "Mes")->isReadOnly());
  EXPECT_FALSE(Ed(v, "NumFactura")->isReadOnly());
  EXPECT_EQ(Ed<QTableWidget>(v, "Detalle")->rowCount(), 0);

  Escribir(Ed(v, "NumFactura"), "1003");
  Escribir(Ed(v, "Fecha"), "14/03/2024");
  Escribir(Ed(v, "Hora"), "10:30");
  // The customer through the look-up: F4 opens the pick list on the field's statement.
  Then([&](QWidget& w) {
    EXPECT_EQ(w.objectName().toStdString(), "OrigenFilas");
    Type(w, "C002");
    Press(w, Qt::Key_Return);
  });
  Ed(v, "CodCliente")->setFocus();
  QTest::keyClick(Ed(v, "CodCliente"), Qt::Key_F4);
  EXPECT_EQ(Ed(v, "CodCliente")->text().toStdString(), "C002");
  EXPECT_EQ(Ed<QLabel>(v, "CodClienteDesc")->text().toStdString(), "Distribuidora Núñez");
  Ed<QCheckBox>(v, "Contado")->click();
  Escribir(Ed<QPlainTextEdit>(v, "Observaciones"), "Entrega a domicilio, 'urgente'");

  // Ver SQL shows the statement Save will run.
  std::string sql;
  Then([&](QWidget& w) {
    sql = w.findChild<QPlainTextEdit*>("TxtSQL")->toPlainText().toStdString();
    QTest::mouseClick(w.findChild<QPushButton*>("OKButton(0)"), Qt::LeftButton);
  });
  Click(v, "VerSQL");
  EXPECT_NE(sql.find("INSERT INTO facturas"), std::string::npos) << sql;
  EXPECT_NE(sql.find("'Entrega a domicilio, ''urgente'''"), std::string::npos) << sql;

  Click(v, "Guardar");
  EXPECT_FALSE(v->Editando());
  // Registrado and Total keep the defaults of a new record: the session's now and 0.
  EXPECT_EQ(Leer("SELECT NumFactura, Fecha, Hora, Sucursal, CodCliente, Mes, Puesto, Contado, "
                 "Registrado, Observaciones, Total FROM facturas WHERE NumFactura = 1003"),
            (Fila{"1003", "14/03/2024", "10:30:00", "1", "C002", "2024-03", "0", "True",
                  "15/03/2024 09:30:00", "Entrega a domicilio, 'urgente'", "0"}));
  // The form stands on the record just saved.
  EXPECT_EQ(Ed(v, "NumFactura")->text().toStdString(), "1003");
  EXPECT_TRUE(Ed(v, "NumFactura")->isReadOnly());
}

TEST_F(LumHostTest, EditSavesOnlyTheShownRecordAndCancelSavesNothing) {
  window_->Entrar(entorno_, "ana");
  FormView* v = Elegir("FACTURAS");
  ASSERT_NE(v, nullptr);
  Click(v, "Siguiente");
  EXPECT_EQ(Ed(v, "NumFactura")->text().toStdString(), "1002");
  EXPECT_EQ(Ed<QTableWidget>(v, "Detalle")->rowCount(), 1);

  Click(v, "Editar");
  EXPECT_TRUE(Ed(v, "NumFactura")->text() == "1002");
  Escribir(Ed<QPlainTextEdit>(v, "Observaciones"), "Revisada");
  Click(v, "Guardar");
  EXPECT_EQ(Leer("SELECT Observaciones, CodCliente, Total FROM facturas WHERE NumFactura = 1002"),
            (Fila{"Revisada", "C002", "72500.5"}));
  EXPECT_EQ(Leer("SELECT Observaciones FROM facturas WHERE NumFactura = 1001"),
            (Fila{"Entrega inmediata"}));

  // A new record typed and cancelled: nothing is saved and the record shows again.
  Click(v, "Nuevo");
  Escribir(Ed(v, "NumFactura"), "1004");
  Click(v, "Cancelar");
  EXPECT_FALSE(v->Editando());
  EXPECT_EQ(Ed(v, "NumFactura")->text().toStdString(), "1002");
  EXPECT_EQ(Leer("SELECT COUNT(*) FROM facturas"), (Fila{"2"}));
}

TEST_F(LumHostTest, SaveThatTheDatabaseRefusesIsANoticeAndTheEditGoesOn) {
  window_->Entrar(entorno_, "ana");
  FormView* v = Elegir("FACTURAS");
  ASSERT_NE(v, nullptr);
  Click(v, "Nuevo");
  Escribir(Ed(v, "NumFactura"), "1001");  // the key of an existing invoice
  std::string aviso;
  Then([&](QWidget& w) {
    aviso = static_cast<QMessageBox&>(w).text().toStdString();
    QTest::keyClick(&w, Qt::Key_Return);
  });
  Click(v, "Guardar");
  EXPECT_FALSE(aviso.empty());
  EXPECT_TRUE(v->Editando());
  EXPECT_EQ(Leer("SELECT COUNT(*) FROM facturas"), (Fila{"2"}));
}

TEST_F(LumHostTest, RefusedRequestGivesTheNoticeAndNoForm) {
  struct Case {
    const char* user;
    const char* code;
    const char* notice;
  } cases[] = {
      {"beto", "CLIENTES", "No tiene permisos para usar este Formulario"},
      {"nadie", "FACTURAS", "Usted no tiene ningun permiso asignado en el Sistema"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    window_->Entrar(entorno_, c.user);
    EXPECT_EQ(window_->MenuFormularios()->findChild<QAction*>(c.code), nullptr);
    std::string shown;
    Then([&](QWidget& w) {
      shown = static_cast<QMessageBox&>(w).text().toStdString();
      QTest::keyClick(&w, Qt::Key_Return);
    });
    EXPECT_EQ(window_->Solicitar(c.code), nullptr);
    EXPECT_EQ(shown, c.notice);
    EXPECT_EQ(Tabs()->count(), 0);
    EXPECT_EQ(window_->App().FormsCargados().Count(), 0);
  }
}

TEST_F(LumHostTest, RefusedOpeningShowsItsReason) {
  // ana's allowed list for the journal is blank: the opening refuses before any pick list.
  window_->Entrar(entorno_, "ana");
  EXPECT_EQ(Elegir("ASIENTOS"), nullptr);
  EXPECT_EQ(window_->statusBar()->currentMessage().toStdString(),
            "El formulario ASIENTOS no se abrió: " + window_->App().LastErrorDesc());
  EXPECT_FALSE(window_->App().LastErrorDesc().empty());
}

TEST_F(LumHostTest, OpeningPicksAppearInThePickList) {
  Clock::Fix(Date::FromParts(2024, 2, 29));
  window_->Entrar(entorno_, "beto");
  // A cancelled pick: no form.
  Then([](QWidget& w) { Press(w, Qt::Key_Escape); });
  EXPECT_EQ(Elegir("ASIENTOS"), nullptr);

  std::vector<std::string> vouchers;
  Then([&](QWidget& w) {
    auto* grid = w.findChild<QAbstractItemView*>("grdOrigen");
    for (int r = 0; r < grid->model()->rowCount(); ++r)
      vouchers.push_back(grid->model()->index(r, 0).data().toString().toStdString());
    Type(w, "CI");
    Press(w, Qt::Key_Return);
  });
  Then([](QWidget& w) {
    Type(w, "1305");
    Press(w, Qt::Key_Return);
  });
  FormView* v = Elegir("ASIENTOS");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(vouchers, (std::vector<std::string>{"CE", "CI", "FV"}));
  EXPECT_EQ(v->Form()->FiltroWhere,
            " WHERE TipoDocumento = 'CI' AND Cuenta = '1305' AND Mes = '2024-02'");
  // The one entry the picks let through; the journal allows no detail grid.
  EXPECT_EQ(Ed(v, "IdAsiento")->text().toStdString(), "2");
  EXPECT_EQ(v->Registros()->RecordCount(), 1);
  EXPECT_TRUE(Ed<QTableWidget>(v, "Detalle")->isHidden());
}

}  // namespace
}  // namespace lum::qt::test
