#pragma once
// HostWindow: the host's main window. It logs a user in on a data environment (the user's forms
// recordset becomes the "Formularios" menu, grouped by module) and requests a form when the user
// picks it (cAplicacion::AddForm: rights, load, registry, opening picks in the pick list), showing
// each form it gets in a tab of its own. Closing a tab drops the form from the registry. Leaving
// a record with unsaved changes (closing its tab or the window) asks first. What a form reports
// (a save, a delete, a search) is shown in the status bar.
//
// With a configuration folder, the forms' definitions are read from configuration text (CODE.cfg
// in that folder) instead of the catalogue rows; the rights still come from the catalogue.
#include <QMainWindow>
#include <memory>
#include <string>

#include "lumapp/contracts/companions/cEntornoDatos.h"
#include "lumapp/qt/QtDialogs.h"
#include "lumapp/session/cAplicacion.h"

class FormView;
class QMenu;
class QTabWidget;

class HostWindow : public QMainWindow {
 public:
  // `dialogos`: the library's windows (none: real windows over this one).
  explicit HostWindow(std::shared_ptr<lum::qt::QtDialogs> dialogos = nullptr,
                      QWidget* parent = nullptr);
  ~HostWindow() override;

  // Forms are loaded from CODE.cfg below `carpeta` from the next LogIn on ("": the catalogue).
  void ConfigFolder(const std::string& carpeta) { configFolder_ = carpeta; }

  // Starts the session of `usuario` on `entorno`: the session's date and open month are today's,
  // its branch `sucursal`; builds the user's forms recordset and the menu. Fails as the
  // permission statement does.
  void LogIn(lum::cEntornoDatosPtr entorno, const std::string& usuario, int16_t sucursal = 1);

  // Requests a form by code or, with an empty code, by menu item, and shows it. None when the
  // request ended without a form (the library has told the user why; the status bar says so) or
  // the form's records could not be read (a notice).
  FormView* Request(std::string codigo, std::string item = "-1");

  lum::cAplicacion& App() { return *app_; }
  FormView* Current() const;
  QMenu* FormsMenu() const { return menu_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenu();
  void CloseTab(int tab);

  std::unique_ptr<lum::cAplicacion> app_;
  std::shared_ptr<lum::qt::QtDialogs> dialogs_;
  std::shared_ptr<lum::cAplicacionEventos> events_;
  std::string configFolder_;
  QTabWidget* tabs_;
  QMenu* menu_;
};
