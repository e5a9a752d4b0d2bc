// dialogs_example: the library's three windows on samples, through the Qt dialogs.
//
//   dialogs_example                  shows a two-button question (with an SQL text behind its
//                                    logo), the SQL viewer and a pick list of accounts in turn
//   dialogs_example --snapshot DIR   renders each window offscreen into DIR as a PNG and exits
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "lumapp/base/Failure.h"
#include "lumapp/qt/QtDialogs.h"
#include "lumapp/routines/LumRutinas.h"
#include "lumapp/state/SessionState.h"

namespace {

const char* const kSql =
    "UPDATE cuentas SET nombre = 'Banco Nación - cuenta corriente', saldo = 15230.5\n"
    "WHERE cuenta = '1.1.02.003';";

// The accounts of the sample pick list: a code, a name and a balance per row, in the free
// recordset's data format (rows by ";", values by ",").
std::string Accounts(int count) {
  const char* const kinds[] = {"Caja",      "Banco",   "Clientes",   "Proveedores", "Anticipos",
                               "Impuestos", "Sueldos", "Alquileres", "Servicios",   "Ventas"};
  const char* const places[] = {"Central",  "Norte",    "Sur",        "Este",    "Oeste",
                                "Córdoba",  "Rosario",  "Mendoza",    "Salta",   "Neuquén",
                                "La Plata", "Tandil",   "Posadas",    "Jujuy",   "Paraná",
                                "San Juan", "Santa Fe", "Río Cuarto", "Ushuaia", "Trelew"};
  std::string data;
  for (int i = 0; i < count; ++i) {
    const int kind = i % 10, place = (i / 10) % 20, serial = i / 200 + 1;
    char code[32];
    std::snprintf(code, sizeof code, "%d.%d.%02d.%03d", kind / 5 + 1, kind % 5 + 1, place + 1,
                  serial);
    const long balance = (i * 7919L) % 250000 - 40000;
    if (!data.empty()) data += ';';
    data += code;
    data += ',';
    data += std::string(kinds[kind]) + " " + places[place] + (serial > 1 ? " II" : "");
    data += ',';
    data += std::to_string(balance);
  }
  return data;
}

// The window as a picture with a title bar drawn above it: an offscreen window has no frame.
QImage Picture(QWidget& w) {
  const QPixmap client = w.grab();
  const int bar = 24;
  QImage img(client.width() + 2, client.height() + bar + 1, QImage::Format_ARGB32);
  img.fill(QColor(64, 64, 64));
  QPainter p(&img);
  QLinearGradient g(0, 0, img.width(), 0);
  g.setColorAt(0, QColor(0, 0, 128));
  g.setColorAt(1, QColor(16, 132, 208));
  p.fillRect(QRect(1, 1, img.width() - 2, bar - 1), g);
  QFont f = w.font();
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(8, 1, img.width() - 16, bar - 1), Qt::AlignVCenter | Qt::AlignLeft,
             w.windowTitle());
  p.drawPixmap(1, bar, client);
  return img;
}

// Sends one key to the window's focused control, as the keyboard would.
void Key(QWidget& w, int key, const QString& text = {}) {
  QWidget* target = w.focusWidget() ? w.focusWidget() : &w;
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
}

void Type(QWidget& w, const QString& text) {
  for (QChar c : text) Key(w, c.toUpper().unicode(), QString(c));
}

}  // namespace

int main(int argc, char** argv) {
  QString snapshotDir;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--snapshot") == 0 && i + 1 < argc) {
      snapshotDir = QString::fromLocal8Bit(argv[++i]);
    } else {
      std::cerr << "usage: " << argv[0] << " [--snapshot DIR]\n";
      return 2;
    }
  }
  // Pictures need no screen.
  if (!snapshotDir.isEmpty() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  auto dialogs = std::make_shared<lum::qt::QtDialogs>();
  lum::Session().Dialogs = dialogs;

  bool saved = true;
  if (!snapshotDir.isEmpty()) {
    QDir().mkpath(snapshotDir);
    auto save = [&saved, snapshotDir](QWidget& w, const char* name) {
      const QString path = QDir(snapshotDir).filePath(name);
      if (!Picture(w).save(path)) {
        std::cerr << "cannot write " << path.toStdString() << '\n';
        saved = false;
      } else {
        std::cout << path.toStdString() << '\n';
      }
    };
    // Each window is pictured as it opens and then closed as a user would close it.
    dialogs->OnShown([save](QWidget& w) {
      if (w.objectName() == "FrmMsgBox") {
        save(w, "msgbox.png");
        Key(w, Qt::Key_Escape);
      } else if (w.objectName() == "OutSQL") {
        save(w, "sql-viewer.png");
        if (auto* ok = w.findChild<QPushButton*>("OKButton(0)")) ok->click();
      } else if (w.objectName() == "OrigenFilas") {
        save(w, "pick-list.png");
        // Search the names: one column to the right, then type.
        Key(w, Qt::Key_Right);
        Type(w, "banco");
        save(w, "pick-list-search.png");
        // Keep only the banks, then find the one in Salta among them, and take it.
        Key(w, Qt::Key_F7);
        Type(w, "salta");
        save(w, "pick-list-filter.png");
        Key(w, Qt::Key_Return);
      } else {
        w.close();
      }
    });
  }

  try {
    lum::LumRutinas rutinas;
    const uint8_t answer = rutinas.MsgMio(
        "Guardar cambios",
        "El registro de la cuenta 1.1.02.003 fue modificado. ¿Desea guardar los cambios antes de "
        "salir?",
        lum::Variant("Guardar; No guardar"), 0, 1, 1800, nullptr, 0, kSql);
    std::cout << "MsgMio: " << int(answer) << '\n';

    rutinas.VerSQL(kSql);

    lum::Variant value;
    std::string description, row;
    int32_t count = 0;
    const bool picked =
        rutinas.Escoger("1500; 3600; 1500", "", 1, value, "", description, row, count, "UBOUND",
                        "Cuenta TEXTO; Nombre TEXTO; Saldo NUMERO", Accounts(300));
    std::cout << "Escoger: "
              << (picked ? "picked " + value.ToText() + " (" + description + ")"
                         : std::string("nothing picked"))
              << ", " << count << " rows\n";
  } catch (const lum::Failure& f) {
    std::cerr << "failure " << f.Number() << ": " << f.Description() << '\n';
    return 1;
  }
  return saved ? 0 : 1;
}
