#pragma once
// HostWindow: the host's main window. It logs a user in on a data environment (the user's forms
// recordset becomes the "Formularios" menu, grouped by module) and requests a form when the user
// picks it (cAplicacion::AddForm: rights, load, registry, opening picks in the pick list), showing
// each form it gets in a tab of its own. Closing a tab drops the form from the registry.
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
  explicit HostWindow(QWidget* parent = nullptr);
  ~HostWindow() override;

  // Starts the session of `usuario` on `entorno`: the session's date and open month are today's,
  // its branch `sucursal`; builds the user's forms recordset and the menu. Fails as the
  // permission statement does.
  void Entrar(lum::cEntornoDatosPtr entorno, const std::string& usuario, int16_t sucursal = 1);

  // Requests a form by code or, with an empty code, by menu item, and shows it. None when the
  // request ended without a form (the library has told the user why) or the form's records could
  // not be read (a notice).
  FormView* Solicitar(std::string codigo, std::string item = "-1");

  lum::cAplicacion& App() { return *app_; }
  FormView* Actual() const;
  QMenu* MenuFormularios() const { return menu_; }

 private:
  void ConstruirMenu();
  void Cerrar(int tab);

  std::unique_ptr<lum::cAplicacion> app_;
  std::shared_ptr<lum::qt::QtDialogs> dialogos_;
  QTabWidget* tabs_;
  QMenu* menu_;
};
