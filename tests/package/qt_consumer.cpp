// A host of the Qt windows: it sets the session's dialogs and its regional settings through the
// core it links, and the windows, a library of their own, must see both. The pick list, once
// shown, draws a number column with the decimal comma the host then sets; with two copies of the
// session state (the windows on a core of their own) the core would not find the dialogs, or the
// windows would draw the number with another copy's separator.
#include <QApplication>
#include <QTableView>
#include <iostream>
#include <memory>
#include <string>

#include "lumapp/LumApp362.h"
#include "lumapp/qt/QtDialogs.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  lum::Regional::Current().DecimalSeparator = ".";  // the free recordset's data reads so

  auto dialogs = std::make_shared<lum::qt::QtDialogs>();
  bool shown = false;
  std::string cell;
  dialogs->OnShown([&](QWidget& w) {
    shown = true;
    lum::Regional::Current().DecimalSeparator = ",";  // the grid draws its cells on demand
    if (auto* grid = w.findChild<QTableView*>("grdOrigen"))
      cell = grid->model()->index(1, 2).data().toString().toStdString();
    w.close();
  });
  lum::Session().Dialogs = dialogs;

  lum::LumRutinas r;
  lum::Variant value;
  std::string description, row;
  int32_t count = 0;
  r.Escoger("2500; 1200; 1500", "", 1, value, "", description, row, count, "UBOUND",
            "Nombre TEXTO; Codigo TEXTO; Saldo NUMERO", "Caja,1.1.01,100;Banco,1.1.02,1234.5");
  lum::Session().Dialogs = nullptr;

  const bool ok = shown && cell.size() > 3 && cell.substr(cell.size() - 3) == ",50";
  std::cout << (ok ? "ok"
                   : "wrong: window shown " + std::to_string(shown) + ", cell '" + cell + "'")
            << "\n";
  return ok ? 0 : 1;
}
