/*
 * Runs one session at a time: LogIn creates the application object and fills the session, then
 * builds the menu from the user's forms recordset, so it has to come before Request or App. A menu
 * action leads to Request, which obtains the form from the application and wraps it in a FormView
 * on its own tab. The tabs hold nothing but FormView pages, which is what the casts from QWidget
 * rely on. Closing a tab, closing the window and showing a form again all ask the view's MayLeave
 * first, and a refusal stops the operation.
 */
#include "HostWindow.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <cstdio>
#include <map>

#include "FormView.h"
#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Regional.h"
#include "lumapp/routines/Dialogs.h"
#include "lumapp/state/SessionState.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A null column reads as empty text, which is how BuildMenu recognises a row without a module.
std::string ColumnText(lum::Recordset& rs, const char* nombre) {
  const lum::Variant v = rs.Value(nombre);
  return v.IsNull() ? std::string() : lum::ToText(v);
}

// Every definition from its configuration text: CODE.cfg below the application path.
class DesdeConfiguracion : public lum::cAplicacionEventos {
 public:
  // Only the file name is given, so "ABC" becomes "ABC.cfg"; the folder is the AppPath set in
  // LogIn.
  void BuscarConf(std::string& CodForm, std::string& FileName, bool&, std::string&,
                  bool&) override {
    FileName = CodForm + ".cfg";
  }
};

}  // namespace

HostWindow::HostWindow(std::shared_ptr<lum::qt::QtDialogs> dialogos, QWidget* parent)
    : QMainWindow(parent),
      dialogs_(dialogos ? std::move(dialogos) : std::make_shared<lum::qt::QtDialogs>(this)) {
  setObjectName("HostWindow");
  setWindowTitle("LumApp362");
  // The library's windows and notices are real Qt windows over this one.
  lum::Session().Dialogs = dialogs_;
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("Formularios");
  tabs_->setTabsClosable(true);
  tabs_->setDocumentMode(true);
  connect(tabs_, &QTabWidget::tabCloseRequested, this, [this](int i) { CloseTab(i); });
  setCentralWidget(tabs_);
  menu_ = menuBar()->addMenu("&Formularios");
}

HostWindow::~HostWindow() {
  // Cleared only while it is still ours, so that dialogs installed later by someone else stay in
  // place.
  if (lum::Session().Dialogs == dialogs_) lum::Session().Dialogs = nullptr;
}

void HostWindow::LogIn(lum::cEntornoDatosPtr entorno, const std::string& usuario,
                       int16_t sucursal) {
  while (tabs_->count() > 0) delete tabs_->widget(0);
  app_ = std::make_unique<lum::cAplicacion>();
  app_->EntornoDatos(std::move(entorno));
  app_->NombreUsuario(usuario);
  if (!configFolder_.empty()) {
    app_->AppPath(configFolder_);
    events_ = std::make_shared<DesdeConfiguracion>();
    app_->Eventos(events_);
  }

  lum::SessionState& s = lum::Session();
  const lum::CivilDateTime hoy = lum::Clock::Now().Parts();
  s.FECHAPROG = lum::Date::FromParts(hoy.year, hoy.month, hoy.day);
  char mes[16];
  // Year 2024 and month 3 give "2024-03".
  std::snprintf(mes, sizeof mes, "%04d-%02d", static_cast<int>(hoy.year),
                static_cast<int>(hoy.month));
  s.MESABIERTO = mes;
  s.SUCURSAL = sucursal;

  // BuildMenu clones this recordset, so it has to be loaded first.
  app_->CargarFormsRS();
  BuildMenu();
  setWindowTitle(Q("LumApp362 - " + usuario));
  statusBar()->showMessage(Q("Usuario " + usuario + ", sucursal " + std::to_string(sucursal)));
}

void HostWindow::BuildMenu() {
  // A fresh menu: clearing one would keep its submenus.
  delete menu_;
  menu_ = menuBar()->addMenu("&Formularios");
  // One submenu per module; a clone walks the rows without moving the session's recordset.
  const lum::RecordsetPtr rs = app_->FormsRS()->Clone();
  std::map<std::string, QMenu*> modulos;
  for (; !rs->Eof(); rs->MoveNext()) {
    const std::string modulo = ColumnText(*rs, "NombreModulo");
    // A reference into the map: a module seen for the first time yields a null slot that is filled
    // here, so rows of one module share a submenu even when they are not adjacent.
    QMenu*& sub = modulos[modulo];
    if (!sub) sub = menu_->addMenu(Q(modulo.empty() ? "Otros" : modulo));
    const std::string item = ColumnText(*rs, "IdItem");
    QAction* a = sub->addAction(Q(ColumnText(*rs, "Titulo")));
    a->setObjectName(Q(ColumnText(*rs, "CodForm")));
    // The item is captured by copy, since the recordset has moved on by the time the action is
    // triggered.
    connect(a, &QAction::triggered, this, [this, item] { Request("", item); });
  }
  if (modulos.empty()) menu_->addAction("(sin formularios)")->setEnabled(false);
  menu_->addSeparator();
  menu_->addAction("&Salir", this, &QWidget::close);
}

FormView* HostWindow::Request(std::string codigo, std::string item) {
  std::string formPrg;
  // A copy taken before AddForm: comparing it with the later text tells a new reason from one left
  // by an earlier request.
  const std::string rechazo = app_->LastErrorDesc();
  const lum::cFormularioPtr frm = app_->AddForm(item, formPrg, codigo);
  if (!frm) {
    // The opening's refusal has no notice of its own: it is the reason recorded, when new.
    const std::string& motivo = app_->LastErrorDesc();
    statusBar()->showMessage(Q("El formulario " + codigo + " no se abrió" +
                               (motivo != rechazo ? ": " + motivo : std::string())));
    return nullptr;
  }
  // A form shown already is shown afresh: the opening may have changed its filter.
  for (int i = 0; i < tabs_->count(); ++i) {
    auto* anterior = static_cast<FormView*>(tabs_->widget(i));
    if (anterior->Form() == frm) {
      if (!anterior->MayLeave()) {
        tabs_->setCurrentIndex(i);
        return anterior;
      }
      // The page's tab disappears with it and later indexes shift, so the loop must end here.
      delete anterior;
      break;
    }
  }
  FormView* vista = nullptr;
  try {
    // The view joins the tabs only once it is fully built, so a failure here leaves no empty tab
    // behind.
    vista = new FormView(frm);
  } catch (const lum::Failure& f) {
    lum::CurrentDialogs().MessageBox(f.Description(), lum::MsgBoxButtons::OK,
                                     lum::MsgBoxIcon::Exclamation, "");
    return nullptr;
  }
  vista->OnNotice([this](const QString& texto) { statusBar()->showMessage(texto); });
  tabs_->setCurrentIndex(tabs_->addTab(vista, Q(frm->Titulo)));
  statusBar()->showMessage(
      Q(frm->Titulo + (frm->FiltroWhere.empty() ? "" : ":" + frm->FiltroWhere)));
  return vista;
}

// Null when no tab is open.
FormView* HostWindow::Current() const { return static_cast<FormView*>(tabs_->currentWidget()); }

void HostWindow::CloseTab(int tab) {
  auto* vista = static_cast<FormView*>(tabs_->widget(tab));
  if (!vista->MayLeave()) return;
  // The form's code is read through the view, so this comes before the delete.
  app_->RemoveForm(vista->Form()->CodForm);
  delete vista;
}

void HostWindow::closeEvent(QCloseEvent* event) {
  for (int i = 0; i < tabs_->count(); ++i) {
    auto* vista = static_cast<FormView*>(tabs_->widget(i));
    // The first view that refuses is brought to the front and the window stays open; later tabs
    // are not asked.
    if (!vista->MayLeave()) {
      tabs_->setCurrentIndex(i);
      event->ignore();
      return;
    }
  }
  event->accept();
}
