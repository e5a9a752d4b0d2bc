// The reference host on real windows, driven by the keyboard as a person drives it, on the demo
// catalogue in SQLite and, when LUM_TEST_MARIADB names a server, in MariaDB: a whole invoice with
// its lines typed (look-ups through the pick list), saved, read back from the database, a line
// changed, the invoice deleted; refused values keep the cursor and write nothing; the rights
// decide which buttons work; leaving a changed record asks first; a record found by a value;
// the menu, the refused requests and the opening picks.
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <charconv>
#include <cstdlib>
#include <string_view>
#include <tuple>

#include "FormView.h"
#include "HostWindow.h"
#include "lumapp/base/Convert.h"
#include "lumapp/contracts/SqlLiterals.h"
#include "lumapp/contracts/SqlScript.h"
#include "lumapp/contracts/companions/cEntornoDatos.h"
#include "lumapp/forms/cFormulario.h"
#include "qt/qt_fixture.h"
#include "support/BackendTest.h"
#include "support/DemoCatalogue.h"

namespace lum::qt::test {
namespace {

using Fila = std::vector<std::string>;
using Filas = std::vector<Fila>;

// A product list for the invoice lines, so that a grid cell has a look-up too.
constexpr const char* kProductos = R"sql(
CREATE TABLE productos (
  Codigo VARCHAR(20) NOT NULL PRIMARY KEY,
  Nombre VARCHAR(60)
) DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
INSERT INTO productos (Codigo, Nombre) VALUES
  ('P-100', 'Tornillo 1/4'), ('P-200', 'Tuerca 1/4'), ('P-300', 'Arandela'),
  ('P-400', 'Llave inglesa');
UPDATE campos SET B_TipoOrigen = 'SQL',
    B_SQL = 'SELECT Codigo, Nombre FROM productos ORDER BY Codigo',
    B_IdCampoDep = 0, B_IdCampoDev = 1, B_AnchoColumnas = '1200; 3000', B_Cantcampos = 2,
    B_ForzarLista = 1
  WHERE LlaveComb = 'FACTURASDET-Producto';
)sql";

// A value as the test compares it, the same on both backends: numbers in their shortest form,
// dates as ISO text, Booleans 1/0.
std::string Plano(const Variant& v) {
  if (v.IsNull() || v.IsEmpty()) return "NULL";
  if (v.Type() == VarType::Boolean) return v.Boolean() ? "1" : "0";
  if (v.Type() == VarType::Date) {
    const Date d = v.Date();
    const std::string s = !d.HasDate() ? SqlTime(d) : d.HasTime() ? SqlDateTime(d) : SqlDate(d);
    return s.substr(1, s.size() - 2);
  }
  if (v.IsNumeric()) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, ToDouble(v), std::chars_format::fixed);
    return std::string(buf, r.ptr);
  }
  return v.ToText();
}

class LumHost : public QtWindowTest, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    QtWindowTest::SetUp();
    Clock::Fix(Date::FromParts(2024, 3, 15, 9, 30));
    // Spanish formats: "," decimals, "." grouping.
    Regional::Current() = Regional::FromLocale("es_CO");
    ConnectionPtr cn;
    lum::test::OpenTestDatabase(GetParam(), cn);
    if (IsSkipped() || HasFatalFailure()) return;
    entorno_ = std::make_shared<cEntornoDatos>(cn);
    const std::string script = lum::test::ReadSource("samples/catalogue.sql");
    ASSERT_FALSE(script.empty()) << "samples/catalogue.sql not found below LUM_SOURCE_DIR";
    RunScript(*entorno_->Conexion(), script);
    RunScript(*entorno_->Conexion(), kProductos);
    window_ = std::make_unique<HostWindow>();
    // The host sets its own dialogs; the fixture's drive the windows the test expects.
    Session().Dialogs = dialogs_;
    window_->resize(1000, 720);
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
    QAction* a = window_->FormsMenu()->findChild<QAction*>(codigo);
    if (!a) {
      ADD_FAILURE() << codigo << " is not in the menu";
      return nullptr;
    }
    const int antes = Tabs()->count();
    a->trigger();
    return Tabs()->count() > antes ? window_->Current() : nullptr;
  }
  FormView* Facturas(const char* usuario = "ana") {
    window_->LogIn(entorno_, usuario);
    return Elegir("FACTURAS");
  }

  QTabWidget* Tabs() const { return window_->findChild<QTabWidget*>("Formularios"); }

  template <class W = QLineEdit>
  static W* Ed(FormView* v, const char* nombre) {
    W* w = v->findChild<W*>(nombre);
    EXPECT_NE(w, nullptr) << nombre;
    return w;
  }
  static std::string Texto(FormView* v, const char* nombre) {
    QLineEdit* l = Ed(v, nombre);
    return l ? l->text().toStdString() : std::string("<none>");
  }
  static QTableView* Grid(FormView* v) { return Ed<QTableView>(v, "Detalle"); }
  static std::string Celda(FormView* v, int fila, int col) {
    return Grid(v)->model()->index(fila, col).data().toString().toStdString();
  }
  static void Click(FormView* v, const char* boton) {
    QPushButton* b = v->findChild<QPushButton*>(boton);
    ASSERT_NE(b, nullptr) << boton;
    ASSERT_TRUE(b->isEnabled()) << boton;
    QTest::mouseClick(b, Qt::LeftButton);
    Asentar();
  }
  // What the windows of the click or key asked of the window system is done (a window closed
  // gives the focus back to the form's window).
  static void Asentar() {
    // A deferred check may show a window, and closing it asks for the form's window again.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  static bool Habilitado(FormView* v, const char* boton) {
    QPushButton* b = v->findChild<QPushButton*>(boton);
    EXPECT_NE(b, nullptr) << boton;
    return b && b->isEnabled();
  }
  // The widget with the keyboard focus, and keys to it.
  static QWidget* Foco() { return QApplication::focusWidget(); }
  static std::string NombreFoco() {
    QWidget* f = Foco();
    return f ? f->objectName().toStdString() : std::string("<nothing>");
  }
  static void Tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    ASSERT_NE(Foco(), nullptr);
    QTest::keyClick(Foco(), k, m);
    Asentar();
  }
  // Each key goes where the focus is then, as the keyboard's do (the first key typed on a grid
  // cell opens its editor, which takes the rest).
  static void Teclas(const char* texto) {
    for (const QChar c : QString::fromUtf8(texto)) {
      ASSERT_NE(Foco(), nullptr);
      Pulsar(Foco(), QString(c).toUtf8().constData());
    }
  }
  // Types a text key by key; a letter beyond ASCII ("í") comes as the text of a key.
  static void Pulsar(QWidget* w, const char* texto) {
    for (const QChar c : QString::fromUtf8(texto)) {
      if (c.unicode() < 128)
        QTest::keyClick(w, c.toLatin1());
      else
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
  // Replaces an editor's text as the keyboard does.
  static void Escribir(QWidget* w, const char* texto) {
    w->setFocus();
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    Pulsar(w, texto);
  }
  // The next window is a message: its text goes to `texto`, Enter closes it.
  void Mensaje(std::string& texto) {
    Then([&texto](QWidget& w) {
      auto* box = qobject_cast<QMessageBox*>(&w);
      ASSERT_NE(box, nullptr) << w.objectName().toStdString();
      texto = box->text().toStdString();
      QTest::keyClick(&w, Qt::Key_Return);
    });
  }
  // The next window is the pick list: `buscar` is typed into it and Enter picks the row found.
  void Escoger(const char* buscar) {
    Then([buscar](QWidget& w) {
      EXPECT_EQ(w.objectName().toStdString(), "OrigenFilas");
      Type(w, buscar);
      Press(w, Qt::Key_Return);
    });
  }
  // The next window is the library's message window: its text goes to `texto` and button
  // `boton` is pressed.
  void Responder(int boton, std::string* texto = nullptr) {
    Then([boton, texto](QWidget& w) {
      EXPECT_EQ(w.objectName().toStdString(), "FrmMsgBox");
      if (texto) *texto = w.findChild<QLabel*>("MsgDlg")->text().toStdString();
      QPushButton* b = w.findChild<QPushButton*>(QString("Boton(%1)").arg(boton));
      ASSERT_NE(b, nullptr);
      QTest::mouseClick(b, Qt::LeftButton);
    });
  }

  // The rows of a statement, each column as Plano writes it.
  Filas Leer(const std::string& sql) {
    const RecordsetPtr rs = entorno_->Abrir(sql);
    Filas out;
    for (; !rs->Eof(); rs->MoveNext()) {
      Fila fila;
      for (Field& f : rs->Fields()) fila.push_back(Plano(f.Value()));
      out.push_back(std::move(fila));
    }
    return out;
  }

  cEntornoDatosPtr entorno_;
  std::unique_ptr<HostWindow> window_;
};

// The grid's columns (the detail's fields that are not hidden).
enum Col { kProducto, kDescripcion, kCantidad, kPrecio, kImporte };

TEST_P(LumHost, WholeInvoiceTypedSavedReadBackChangedAndDeleted) {
  FormView* v = Facturas();
  ASSERT_NE(v, nullptr);
  Click(v, "Nuevo");
  ASSERT_TRUE(v->Editing());
  // The defaults shown are the record's: the branch, the session's date, month and station.
  EXPECT_EQ(Texto(v, "Sucursal"), "1");
  EXPECT_EQ(Texto(v, "Fecha"), "15/03/2024");
  EXPECT_EQ(Texto(v, "Mes"), "2024-03");

  // The master through the keyboard: Tab reads each field by its format.
  ASSERT_EQ(NombreFoco(), "NumFactura");
  Teclas("2001");
  Tecla(Qt::Key_Tab);
  ASSERT_EQ(NombreFoco(), "Fecha");
  Teclas("3/4/24");
  Tecla(Qt::Key_Tab);
  EXPECT_EQ(Texto(v, "Fecha"), "03/04/2024");  // day first, as its dd/mm/yyyy says
  ASSERT_EQ(NombreFoco(), "Hora");
  Teclas("10:30");
  Tecla(Qt::Key_Tab);
  ASSERT_EQ(NombreFoco(), "Sucursal");
  Tecla(Qt::Key_Tab);
  ASSERT_EQ(NombreFoco(), "CodCliente");
  // The customer from the pick list (F4); the description follows the value.
  Escoger("C002");
  Tecla(Qt::Key_F4);
  EXPECT_EQ(Texto(v, "CodCliente"), "C002");
  EXPECT_EQ(Ed<QLabel>(v, "CodClienteDesc")->text().toStdString(), "Distribuidora Núñez");
  // Enter moves on (AccionENTER TABSIG), past the locked fields.
  Tecla(Qt::Key_Return);
  ASSERT_EQ(NombreFoco(), "Contado");
  Tecla(Qt::Key_Space);
  EXPECT_TRUE(Ed<QCheckBox>(v, "Contado")->isChecked());
  Tecla(Qt::Key_Tab);
  ASSERT_EQ(NombreFoco(), "Observaciones");
  Teclas("Tres líneas, 'urgente'");
  Tecla(Qt::Key_Tab);
  ASSERT_EQ(NombreFoco(), "Detalle");

  // Line 1: Insert, the product from the pick list (F4 in the cell), Tab from cell to cell.
  Tecla(Qt::Key_Insert);
  ASSERT_EQ(NombreFoco(), "EditorLinea");
  EXPECT_EQ(Grid(v)->currentIndex().column(), kProducto);
  Escoger("P-300");
  Tecla(Qt::Key_F4);
  ASSERT_EQ(NombreFoco(), "EditorLinea");
  EXPECT_EQ(Grid(v)->currentIndex().column(), kDescripcion);
  Teclas("Arandela");
  Tecla(Qt::Key_Tab);
  EXPECT_EQ(static_cast<QLineEdit*>(Foco())->text().toStdString(), "1,00");  // its default
  Teclas("50");
  Tecla(Qt::Key_Tab);
  Teclas("1.450,01");
  Tecla(Qt::Key_Tab);  // the amount is locked: the keys stop at the line's last cell
  ASSERT_EQ(NombreFoco(), "Detalle");
  EXPECT_EQ(Celda(v, 0, kImporte), "72.500,50");
  // Line 2 with Enter, line 3 with the button.
  Tecla(Qt::Key_Insert);
  for (const char* t : {"P-100", "Tornillo 1/4", "10", "500"}) {
    Teclas(t);
    Tecla(Qt::Key_Return);
  }
  Click(v, "AgregarLinea");
  for (const char* t : {"P-200", "Tuerca 1/4", "20", "500"}) {
    Teclas(t);
    Tecla(Qt::Key_Tab);
  }
  ASSERT_EQ(Grid(v)->model()->rowCount(), 3);
  EXPECT_EQ(Celda(v, 1, kImporte), "5.000,00");
  EXPECT_EQ(Celda(v, 2, kImporte), "10.000,00");
  // The subtotals and the invoice's total follow the lines.
  EXPECT_EQ(Ed<QLabel>(v, "ST1")->text().toStdString(), "3");
  EXPECT_EQ(Ed<QLabel>(v, "ST2")->text().toStdString(), "816,67");
  EXPECT_EQ(Ed<QLabel>(v, "ST3")->text().toStdString(), "87.500,50");
  EXPECT_EQ(Texto(v, "Total"), "87.500,50");

  Click(v, "Guardar");
  EXPECT_FALSE(v->Editing());
  EXPECT_EQ(window_->statusBar()->currentMessage().toStdString(),
            "Registro agregado: Factura No. 2001");
  EXPECT_EQ(Leer("SELECT NumFactura, Fecha, Hora, Sucursal, CodCliente, Mes, Puesto, Contado, "
                 "Registrado, Observaciones, Total FROM facturas WHERE NumFactura = 2001"),
            (Filas{{"2001", "2024-04-03", "10:30:00", "1", "C002", "2024-03", "0", "1",
                    "2024-03-15 09:30:00", "Tres líneas, 'urgente'", "87500.5"}}));
  // Each line takes the next number of its table at the save.
  const std::string lineas =
      "SELECT IdLinea, Producto, Descripcion, Cantidad, Precio, Importe FROM facturas_lineas "
      "WHERE NumFactura = 2001 ORDER BY IdLinea";
  EXPECT_EQ(Leer(lineas), (Filas{{"4", "P-300", "Arandela", "50", "1450.01", "72500.5"},
                                 {"5", "P-100", "Tornillo 1/4", "10", "500", "5000"},
                                 {"6", "P-200", "Tuerca 1/4", "20", "500", "10000"}}));
  // The form stands on the invoice just saved, read back.
  EXPECT_EQ(Texto(v, "NumFactura"), "2001");
  EXPECT_EQ(v->Position(), 3);
  EXPECT_EQ(Grid(v)->model()->rowCount(), 3);

  // Lines changed: F2 on a quantity, Enter on a price, typing over a description.
  Click(v, "Editar");
  Grid(v)->setFocus();
  Grid(v)->setCurrentIndex(Grid(v)->model()->index(1, kCantidad));
  Tecla(Qt::Key_F2);
  Teclas("12");
  Tecla(Qt::Key_Return);
  EXPECT_EQ(Celda(v, 1, kImporte), "6.000,00");
  Grid(v)->setCurrentIndex(Grid(v)->model()->index(2, kPrecio));
  Tecla(Qt::Key_Return);
  ASSERT_EQ(NombreFoco(), "EditorLinea");
  Teclas("450");
  Tecla(Qt::Key_Return);
  Grid(v)->setCurrentIndex(Grid(v)->model()->index(0, kDescripcion));
  Teclas("Arandela 3/8");  // the first key opens the cell's editor
  Tecla(Qt::Key_Tab);
  EXPECT_EQ(Celda(v, 0, kDescripcion), "Arandela 3/8");
  EXPECT_EQ(Texto(v, "Total"), "87.500,50");
  Click(v, "Guardar");
  EXPECT_EQ(Leer(lineas), (Filas{{"4", "P-300", "Arandela 3/8", "50", "1450.01", "72500.5"},
                                 {"5", "P-100", "Tornillo 1/4", "12", "500", "6000"},
                                 {"6", "P-200", "Tuerca 1/4", "20", "450", "9000"}}));
  EXPECT_EQ(Leer("SELECT Total FROM facturas WHERE NumFactura = 2001"), (Filas{{"87500.5"}}));

  // A line removed with Delete.
  Click(v, "Editar");
  Grid(v)->setFocus();
  Grid(v)->setCurrentIndex(Grid(v)->model()->index(0, kProducto));
  Tecla(Qt::Key_Delete);
  ASSERT_EQ(Grid(v)->model()->rowCount(), 2);
  EXPECT_EQ(Celda(v, 0, kProducto), "P-100");
  EXPECT_EQ(Ed<QLabel>(v, "ST1")->text().toStdString(), "2");
  EXPECT_EQ(Texto(v, "Total"), "15.000,00");
  Click(v, "Guardar");
  EXPECT_EQ(Leer(lineas), (Filas{{"5", "P-100", "Tornillo 1/4", "12", "500", "6000"},
                                 {"6", "P-200", "Tuerca 1/4", "20", "450", "9000"}}));
  EXPECT_EQ(Leer("SELECT Total FROM facturas WHERE NumFactura = 2001"), (Filas{{"15000"}}));

  // Deleted, after the question.
  std::string pregunta;
  Responder(0, &pregunta);
  Click(v, "Eliminar");
  EXPECT_EQ(pregunta, "¿Eliminar Factura No. 2001 y sus 2 líneas? No se puede deshacer.");
  EXPECT_EQ(window_->statusBar()->currentMessage().toStdString(),
            "Registro eliminado: Factura No. 2001");
  EXPECT_EQ(Leer("SELECT COUNT(*) FROM facturas WHERE NumFactura = 2001"), (Filas{{"0"}}));
  EXPECT_EQ(Leer("SELECT COUNT(*) FROM facturas_lineas WHERE NumFactura = 2001"), (Filas{{"0"}}));
  EXPECT_EQ(Leer("SELECT COUNT(*) FROM facturas_lineas"), (Filas{{"3"}}));
  EXPECT_EQ(Texto(v, "NumFactura"), "1002");
  EXPECT_EQ(v->RecordCount(), 2);
}

TEST_P(LumHost, RefusedValueKeepsTheCursorAndWritesNothing) {
  FormView* v = Facturas();
  ASSERT_NE(v, nullptr);
  const struct Case {
    const char* campo;
    const char* texto;
    const char* mensaje;
  } cases[] = {
      {"Fecha", "31/02/2024", "«Fecha»: \"31/02/2024\" no es una fecha válida (dd/mm/yyyy)"},
      {"Fecha", "3/4", "«Fecha»: \"3/4\" no es una fecha válida (dd/mm/yyyy)"},
      {"NumFactura", "20O1", "«Factura No.»: \"20O1\" no es un número válido"},
      {"CodCliente", "C999", "«Cliente»: \"C999\" no está en la lista"},
      {"CodCliente", "", "«Cliente» es obligatorio"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.campo) + " " + c.texto);
    Click(v, "Nuevo");
    Escribir(Ed(v, c.campo), c.texto);
    std::string mensaje;
    Mensaje(mensaje);
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(mensaje, c.mensaje);
    EXPECT_EQ(NombreFoco(), c.campo);
    EXPECT_EQ(Texto(v, c.campo), c.texto);
    // A value not in the list has no description.
    EXPECT_EQ(Ed<QLabel>(v, "CodClienteDesc")->text().toStdString(), "");
    // Save reads the field first: refused again, and nothing is written.
    std::string otra;
    Mensaje(otra);
    Click(v, "Guardar");
    EXPECT_EQ(otra, c.mensaje);
    EXPECT_TRUE(v->Editing());
    EXPECT_EQ(NombreFoco(), c.campo);
    Click(v, "Cancelar");
  }

  // In the grid: the editor stays open on the text refused; Escape throws it away.
  Click(v, "Editar");
  Grid(v)->setFocus();
  Tecla(Qt::Key_Insert);
  std::string mensaje;
  Mensaje(mensaje);
  Tecla(Qt::Key_Tab);  // the product is required
  EXPECT_EQ(mensaje, "Linea 3: «Producto» es obligatorio");
  EXPECT_EQ(NombreFoco(), "EditorLinea");
  Teclas("P-999");
  Mensaje(mensaje);
  Tecla(Qt::Key_Tab);
  EXPECT_EQ(mensaje, "Linea 3: «Producto»: \"P-999\" no está en la lista");
  Tecla(Qt::Key_A, Qt::ControlModifier);
  Teclas("P-400");
  Tecla(Qt::Key_Tab);
  Tecla(Qt::Key_Tab);
  ASSERT_EQ(Grid(v)->currentIndex().column(), kCantidad);
  Teclas("dos");
  Mensaje(mensaje);
  Tecla(Qt::Key_Return);
  EXPECT_EQ(mensaje, "«Cantidad»: \"dos\" no es un número válido");
  ASSERT_EQ(NombreFoco(), "EditorLinea");
  EXPECT_EQ(static_cast<QLineEdit*>(Foco())->text().toStdString(), "dos");
  Tecla(Qt::Key_Escape);
  EXPECT_EQ(Celda(v, 2, kCantidad), "1,00");
  // The form's own date format is read; a line left without its product is refused at the
  // save, which writes nothing and leaves the cursor on it.
  Escribir(Ed(v, "Fecha"), "31/12/2026");
  Tecla(Qt::Key_Tab);
  EXPECT_EQ(Texto(v, "Fecha"), "31/12/2026");
  Grid(v)->setFocus();
  Tecla(Qt::Key_Insert);
  Tecla(Qt::Key_Escape);  // a new line, nothing typed into it
  Mensaje(mensaje);
  Click(v, "Guardar");
  EXPECT_EQ(mensaje, "No se guardó el registro:\nLinea 4: «Producto» es obligatorio");
  EXPECT_TRUE(v->Editing());
  EXPECT_EQ(NombreFoco(), "Detalle");
  EXPECT_EQ(Grid(v)->currentIndex(), Grid(v)->model()->index(3, kProducto));
  Click(v, "Cancelar");
  EXPECT_EQ(Leer("SELECT COUNT(*) FROM facturas"), (Filas{{"2"}}));
  EXPECT_EQ(Leer("SELECT COUNT(*) FROM facturas_lineas"), (Filas{{"3"}}));
  EXPECT_EQ(Leer("SELECT Fecha FROM facturas WHERE NumFactura = 1001"), (Filas{{"2024-02-29"}}));
}

TEST_P(LumHost, AClickElsewhereLeavesTheFieldToo) {
  FormView* v = Facturas();
  ASSERT_NE(v, nullptr);
  Click(v, "Editar");
  // A field: the click's target gets the focus, then the field is read and refused.
  Escribir(Ed(v, "Fecha"), "31/02/2024");
  std::string mensaje;
  Mensaje(mensaje);
  QTest::mouseClick(Ed(v, "Hora"), Qt::LeftButton);
  Asentar();
  EXPECT_EQ(mensaje, "«Fecha»: \"31/02/2024\" no es una fecha válida (dd/mm/yyyy)");
  EXPECT_EQ(NombreFoco(), "Fecha");
  // Read and accepted: the click went where it was meant to.
  Escribir(Ed(v, "Fecha"), "1/3/24");
  QTest::mouseClick(Ed(v, "Hora"), Qt::LeftButton);
  Asentar();
  EXPECT_EQ(Texto(v, "Fecha"), "01/03/2024");
  EXPECT_EQ(NombreFoco(), "Hora");

  // A cell: its editor is opened again on the text refused.
  Grid(v)->setFocus();
  Grid(v)->setCurrentIndex(Grid(v)->model()->index(0, kCantidad));
  Tecla(Qt::Key_F2);
  Tecla(Qt::Key_A, Qt::ControlModifier);
  Teclas("cien");
  Mensaje(mensaje);
  QTest::mouseClick(Ed(v, "Hora"), Qt::LeftButton);
  Asentar();
  EXPECT_EQ(mensaje, "«Cantidad»: \"cien\" no es un número válido");
  ASSERT_EQ(NombreFoco(), "EditorLinea");
  EXPECT_EQ(static_cast<QLineEdit*>(Foco())->text().toStdString(), "cien");
  EXPECT_EQ(Grid(v)->currentIndex(), Grid(v)->model()->index(0, kCantidad));
  Tecla(Qt::Key_A, Qt::ControlModifier);
  Teclas("150");
  Grid(v)->setCurrentIndex(Grid(v)->model()->index(1, kCantidad));  // as a click on a cell does
  Asentar();
  EXPECT_EQ(Celda(v, 0, kImporte), "75.000,00");
  Click(v, "Guardar");
  EXPECT_EQ(Leer("SELECT Fecha, Total FROM facturas WHERE NumFactura = 1001"),
            (Filas{{"2024-03-01", "175000"}}));
  EXPECT_EQ(Leer("SELECT Cantidad, Importe FROM facturas_lineas WHERE IdLinea = 1"),
            (Filas{{"150", "75000"}}));
}

TEST_P(LumHost, LockedFieldsAreGreyedAndOutOfTheKeyboardsWay) {
  FormView* v = Facturas();
  ASSERT_NE(v, nullptr);
  Click(v, "Nuevo");
  for (const char* nombre : {"NomCliente", "Mes", "Puesto", "Registrado", "Total"}) {
    SCOPED_TRACE(nombre);
    QLineEdit* l = Ed(v, nombre);
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->isReadOnly());
    EXPECT_EQ(l->focusPolicy(), Qt::NoFocus);
    EXPECT_NE(l->palette().color(QPalette::Base), Ed(v, "Fecha")->palette().color(QPalette::Base));
  }
  EXPECT_FALSE(Ed(v, "Fecha")->isReadOnly());
  // The keys go around them, both ways.
  Ed(v, "CodCliente")->setFocus();
  Escribir(Ed(v, "CodCliente"), "C001");
  Tecla(Qt::Key_Tab);
  EXPECT_EQ(NombreFoco(), "Contado");
  Tecla(Qt::Key_Backtab);
  EXPECT_EQ(NombreFoco(), "CodCliente");
  // In the grid the locked amount's cells are disabled while editing.
  Grid(v)->setFocus();
  Tecla(Qt::Key_Insert);
  Tecla(Qt::Key_Escape);
  const QAbstractItemModel* m = Grid(v)->model();
  EXPECT_FALSE(m->flags(m->index(0, kImporte)) & Qt::ItemIsEnabled);
  EXPECT_TRUE(m->flags(m->index(0, kPrecio)) & Qt::ItemIsEditable);
  Click(v, "Cancelar");
}

TEST_P(LumHost, TheRightsDecideWhatWorks) {
  const struct Case {
    const char* usuario;
    bool eliminar;       // the invoice
    bool cambiarLeidas;  // a line read from the database
    bool quitarLeidas;
  } cases[] = {
      {"ana", true, true, true},
      {"beto", false, false, false},  // beto may only add lines, and never delete an invoice
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.usuario);
    FormView* v = Facturas(c.usuario);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(Habilitado(v, "Nuevo"));
    EXPECT_TRUE(Habilitado(v, "Editar"));
    EXPECT_EQ(Habilitado(v, "Eliminar"), c.eliminar);
    EXPECT_FALSE(Habilitado(v, "AgregarLinea"));  // not while the record is only shown
    EXPECT_FALSE(Habilitado(v, "Guardar"));
    Click(v, "Editar");
    EXPECT_FALSE(Habilitado(v, "Eliminar"));
    EXPECT_TRUE(Habilitado(v, "AgregarLinea"));
    const QAbstractItemModel* m = Grid(v)->model();
    EXPECT_EQ(bool(m->flags(m->index(0, kCantidad)) & Qt::ItemIsEditable), c.cambiarLeidas);
    Grid(v)->setFocus();
    Grid(v)->setCurrentIndex(m->index(0, kCantidad));
    EXPECT_EQ(Habilitado(v, "QuitarLinea"), c.quitarLeidas);
    if (!c.quitarLeidas) {
      // The key does what the button may not: the library refuses, the line stays.
      std::string mensaje;
      Mensaje(mensaje);
      Tecla(Qt::Key_Delete);
      EXPECT_EQ(mensaje, "No tiene permisos para quitar lineas en Lineas de la factura");
      EXPECT_EQ(m->rowCount(), 2);
    }
    // A new line is the user's own: every right on it.
    Click(v, "AgregarLinea");
    Tecla(Qt::Key_Escape);
    EXPECT_TRUE(m->flags(m->index(2, kCantidad)) & Qt::ItemIsEditable);
    EXPECT_TRUE(Habilitado(v, "QuitarLinea"));
    Click(v, "QuitarLinea");
    EXPECT_EQ(m->rowCount(), 2);
    Click(v, "Cancelar");
  }
}

TEST_P(LumHost, LeavingAChangedRecordAsksFirst) {
  FormView* v = Facturas();
  ASSERT_NE(v, nullptr);
  const std::string observaciones = "SELECT NumFactura, Observaciones FROM facturas ORDER BY 1";
  // Nothing typed: no question.
  Click(v, "Editar");
  Click(v, "Siguiente");
  EXPECT_EQ(v->Position(), 2);
  EXPECT_FALSE(v->Editing());
  Click(v, "Anterior");

  Click(v, "Editar");
  Escribir(Ed<QPlainTextEdit>(v, "Observaciones"), "Cambio");
  std::string pregunta;
  Responder(2, &pregunta);  // Volver
  Click(v, "Siguiente");
  EXPECT_EQ(pregunta, "El registro Factura No. 1001 tiene cambios que no se han guardado.");
  EXPECT_TRUE(v->Editing());
  EXPECT_EQ(v->Position(), 1);
  EXPECT_EQ(Ed<QPlainTextEdit>(v, "Observaciones")->toPlainText().toStdString(), "Cambio");
  Responder(1);  // Descartar
  Click(v, "Siguiente");
  EXPECT_FALSE(v->Editing());
  EXPECT_EQ(v->Position(), 2);
  EXPECT_EQ(Leer(observaciones), (Filas{{"1001", "Entrega inmediata"}, {"1002", "NULL"}}));

  Click(v, "Editar");
  Escribir(Ed<QPlainTextEdit>(v, "Observaciones"), "Revisada");
  Responder(0);  // Guardar
  Click(v, "Anterior");
  EXPECT_EQ(v->Position(), 1);
  EXPECT_EQ(Leer(observaciones), (Filas{{"1001", "Entrega inmediata"}, {"1002", "Revisada"}}));

  // A changed line counts too; closing the form's tab asks as well.
  Click(v, "Editar");
  Grid(v)->setFocus();
  Tecla(Qt::Key_Insert);
  Tecla(Qt::Key_Escape);
  Responder(2);  // Volver
  emit Tabs()->tabCloseRequested(0);
  EXPECT_EQ(Tabs()->count(), 1);
  Responder(1);  // Descartar
  emit Tabs()->tabCloseRequested(0);
  EXPECT_EQ(Tabs()->count(), 0);
  EXPECT_EQ(Leer("SELECT COUNT(*) FROM facturas_lineas"), (Filas{{"3"}}));
}

TEST_P(LumHost, FindsARecordByAFieldsValue) {
  FormView* v = Facturas();
  ASSERT_NE(v, nullptr);
  // Browsed by the invoice's key.
  EXPECT_EQ(v->KeyColumns(), (std::vector<std::string>{"NumFactura"}));

  // Through the search bar: a text field is found by its beginning, in any letter case.
  QComboBox* campo = Ed<QComboBox>(v, "BuscarCampo");
  campo->setCurrentIndex(campo->findData("CodCliente"));
  Escribir(Ed(v, "BuscarTexto"), "c00");
  Tecla(Qt::Key_Return);
  EXPECT_EQ(Texto(v, "NumFactura"), "1001");
  EXPECT_EQ(window_->statusBar()->currentMessage().toStdString(), "Encontrado: Factura No. 1001");

  const struct Case {
    const char* campo;
    const char* texto;
    bool hallado;
    const char* factura;  // shown afterwards
    const char* estado;
  } cases[] = {
      {"CodCliente", "C002", true, "1002", "Encontrado: Factura No. 1002"},
      {"Fecha", "29/2/24", true, "1001", "Encontrado: Factura No. 1001"},
      {"Total", "72.500,50", true, "1002", "Encontrado: Factura No. 1002"},
      {"CodCliente", "C9", false, "1002", "Ningún registro con «Cliente» que empiece por C9"},
      {"NumFactura", "1003", false, "1002", "Ningún registro con «Factura No.» igual a 1003"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.campo) + " " + c.texto);
    EXPECT_EQ(v->Search(c.campo, c.texto), c.hallado);
    EXPECT_EQ(Texto(v, "NumFactura"), c.factura);
    EXPECT_EQ(v->Status().toStdString(), c.estado);
  }
  // A text that does not read as the field's type is the library's refusal.
  std::string mensaje;
  Mensaje(mensaje);
  EXPECT_FALSE(v->Search("Fecha", "31/02/2024"));
  EXPECT_EQ(mensaje, "«Fecha»: \"31/02/2024\" no es una fecha válida (dd/mm/yyyy)");
}

TEST_P(LumHost, SaveThatTheDatabaseRefusesIsANoticeAndTheEditGoesOn) {
  FormView* v = Facturas();
  ASSERT_NE(v, nullptr);
  Click(v, "Nuevo");
  Escribir(Ed(v, "NumFactura"), "1001");  // the key of an existing invoice
  Escribir(Ed(v, "CodCliente"), "C001");
  std::string aviso;
  Mensaje(aviso);
  Click(v, "Guardar");
  EXPECT_FALSE(aviso.empty());
  EXPECT_TRUE(v->Editing());
  EXPECT_EQ(Leer("SELECT COUNT(*) FROM facturas"), (Filas{{"2"}}));

  // Ver SQL shows the statements of the master and of the lines.
  Grid(v)->setFocus();
  Tecla(Qt::Key_Insert);
  Teclas("P-100");
  Tecla(Qt::Key_Return);
  std::string sql;
  Then([&](QWidget& w) {
    sql = w.findChild<QPlainTextEdit*>("TxtSQL")->toPlainText().toStdString();
    QTest::mouseClick(w.findChild<QPushButton*>("OKButton(0)"), Qt::LeftButton);
  });
  Click(v, "VerSQL");
  EXPECT_NE(sql.find("INSERT INTO facturas ("), std::string::npos) << sql;
  EXPECT_NE(sql.find("INSERT INTO facturas_lineas ("), std::string::npos) << sql;
  EXPECT_NE(sql.find("'P-100'"), std::string::npos) << sql;
  Click(v, "Cancelar");
}

TEST_P(LumHost, RefusedRequestGivesTheNoticeAndNoForm) {
  const struct Case {
    const char* user;
    const char* code;
    const char* notice;
  } cases[] = {
      {"beto", "CLIENTES", "No tiene permisos para usar este Formulario"},
      {"nadie", "FACTURAS", "Usted no tiene ningun permiso asignado en el Sistema"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    window_->LogIn(entorno_, c.user);
    EXPECT_EQ(window_->FormsMenu()->findChild<QAction*>(c.code), nullptr);
    std::string shown;
    Mensaje(shown);
    EXPECT_EQ(window_->Request(c.code), nullptr);
    EXPECT_EQ(shown, c.notice);
    EXPECT_EQ(Tabs()->count(), 0);
    EXPECT_EQ(window_->App().FormsCargados().Count(), 0);
  }
}

TEST_P(LumHost, RefusedOpeningShowsItsReason) {
  // ana's allowed list for the journal is blank: the opening refuses before any pick list.
  window_->LogIn(entorno_, "ana");
  EXPECT_EQ(Elegir("ASIENTOS"), nullptr);
  EXPECT_EQ(window_->statusBar()->currentMessage().toStdString(),
            "El formulario ASIENTOS no se abrió: " + window_->App().LastErrorDesc());
  EXPECT_FALSE(window_->App().LastErrorDesc().empty());
}

TEST_P(LumHost, OpeningPicksAppearInThePickList) {
  Clock::Fix(Date::FromParts(2024, 2, 29));
  window_->LogIn(entorno_, "beto");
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
  // The one entry the picks let through; the journal has no lines, so no grid.
  EXPECT_EQ(Texto(v, "IdAsiento"), "2");
  EXPECT_EQ(v->RecordCount(), 1);
  EXPECT_EQ(v->findChild<QTableView*>("Detalle"), nullptr);
  EXPECT_EQ(Ed<QLabel>(v, "CuentaDesc")->text().toStdString(), "Clientes");
}

TEST_P(LumHost, FormsFromConfigurationText) {
  window_->ConfigFolder(lum::test::SourcePath("samples/forms"));
  window_->LogIn(entorno_, "ana");
  FormView* v = Elegir("CLIENTES");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Form()->Origen, OrigenCfg::CfgRES);
  // Keyed by branch and code together: the browse holds both.
  EXPECT_EQ(v->KeyColumns(), (std::vector<std::string>{"Sucursal", "Codigo"}));
  EXPECT_EQ(Texto(v, "Codigo"), "C001");
  EXPECT_EQ(Texto(v, "Nombre"), "Almacenes El Sol");
  EXPECT_EQ(Texto(v, "Cupo"), "5.000.000,00");
  EXPECT_EQ(v->RecordCount(), 3);
  // Key order over both columns, both ways, and no further than the ends.
  for (const auto& [boton, lugar, nombre] : {std::tuple{"Siguiente", 2, "Distribuidora Núñez"},
                                             {"Siguiente", 3, "Ferretería O'Neil"},
                                             {"Anterior", 2, "Distribuidora Núñez"},
                                             {"Anterior", 1, "Almacenes El Sol"}}) {
    SCOPED_TRACE(std::string(boton) + " " + std::to_string(lugar));
    Click(v, boton);
    EXPECT_EQ(v->Position(), lugar);
    EXPECT_EQ(Texto(v, "Nombre"), nombre);
  }
  EXPECT_FALSE(Habilitado(v, "Anterior"));
  // A customer changed and saved through the text's definition.
  Click(v, "Siguiente");
  Click(v, "Editar");
  Escribir(Ed(v, "Cupo"), "3000000");
  Tecla(Qt::Key_Tab);
  EXPECT_EQ(Texto(v, "Cupo"), "3.000.000,00");
  Click(v, "Guardar");
  EXPECT_EQ(Leer("SELECT Sucursal, Codigo, Cupo FROM clientes ORDER BY Sucursal, Codigo"),
            (Filas{{"1", "C001", "5000000"}, {"1", "C002", "3000000"}, {"2", "C001", "0"}}));
  EXPECT_EQ(window_->statusBar()->currentMessage().toStdString(),
            "Registro guardado: Sucursal 1, Codigo C002");
}

TEST_P(LumHost, AFormOfTwoHundredFieldsKeepsTheWindowsSize) {
  // A form of 200 fields over a table of as many columns, rows of it for ana.
  std::string tabla = "CREATE TABLE grande (Id INT NOT NULL PRIMARY KEY";
  std::string campos =
      "INSERT INTO campos (IdForm, LlaveComb, IndexC, NomCampo, Titulo, Tipo, Tabla, Campo, "
      "Origen, Estilo, Ancho, AnchoTitulo) VALUES ('GRANDE', 'GRANDE-Id', 0, 'Id', 'Id', "
      "'NUMERO', 'grande', 'Id', 'LLAVE', 'NORMAL', 900, 1500)";
  for (int i = 1; i < 200; ++i) {
    const std::string n = "C" + std::to_string(i);
    tabla += ", " + n + " VARCHAR(8)";  // short: MariaDB limits a row's size
    campos += ", ('GRANDE', 'GRANDE-" + n + "', " + std::to_string(i) + ", '" + n + "', 'Campo " +
              std::to_string(i) + "', 'TEXTO', 'grande', '" + n +
              "', 'Index', 'NORMAL', 1500, 1500)";
  }
  RunScript(
      *entorno_->Conexion(),
      tabla + ");\n" + campos +
          ";\nINSERT INTO formularios (IdForm, ObjetoSQL, Modulo, Tipo_Obj_SQL, Titulo, "
          "Tabla, Llave, SePuedeAgregar, SePuedeModificar, SePuedeEliminar, TieneDetalles) "
          "VALUES ('GRANDE', 'grande', 1, 'TABLA', 'Grande', 'grande', 'Id', 1, 1, 1, 0);\n"
          "INSERT INTO usuariosform (IdPermiso, CodForm, CodUser, Filtro, VER, INSERTAR, "
          "EDITAR, ELIMINAR) VALUES (100, 'GRANDE', 'ana', '', 1, 1, 1, 1);\n"
          "INSERT INTO grande (Id, C1, C199) VALUES (1, 'uno', 'ultimo'), (2, 'dos', 'fin');\n");
  window_->LogIn(entorno_, "ana");
  FormView* v = Elegir("GRANDE");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(Texto(v, "C199"), "ultimo");
  QScrollArea* maestro = Ed<QScrollArea>(v, "Maestro");
  ASSERT_NE(maestro, nullptr);
  EXPECT_EQ(maestro->widget()->findChildren<QLineEdit*>().size(), 200);
  // The fields scroll: the form asks for no more than a window's height.
  EXPECT_LT(v->sizeHint().height(), 800);
  EXPECT_LT(window_->sizeHint().height(), 900);
  EXPECT_GT(maestro->widget()->sizeHint().height(), 3000);
  // The last field, reached by the keyboard, is scrolled into view.
  Click(v, "Editar");
  Ed(v, "C199")->setFocus();
  QApplication::processEvents();
  EXPECT_GT(maestro->verticalScrollBar()->value(), 0);
  Click(v, "Cancelar");
}

std::string Nombre(const ::testing::TestParamInfo<std::string>& info) { return info.param; }
INSTANTIATE_TEST_SUITE_P(On, LumHost, ::testing::Values("sqlite", "mariadb"), Nombre);

}  // namespace
}  // namespace lum::qt::test
