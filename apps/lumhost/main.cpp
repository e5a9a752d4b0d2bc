// lumhost: the reference host. Logs USER in on the catalogue of --db, shows the user's forms as a
// menu and each requested form as a tab. --form CODE requests a form at start; --snapshot FILE
// renders the window to a PNG and ends (works on the offscreen platform).
#include <QApplication>
#include <QCommandLineParser>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>
#include <iostream>

#include "FormView.h"
#include "HostWindow.h"
#include "lumapp/base/Failure.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("lumhost");
  QCommandLineParser args;
  args.setApplicationDescription("LumApp362 reference host");
  args.addHelpOption();
  const QCommandLineOption db("db", "database: sqlite:FILE or mariadb://user@host:port/db", "URL",
                              "sqlite:build/demo/demo.db");
  const QCommandLineOption user("user", "the user (asked for when not given)", "USER");
  const QCommandLineOption branch("sucursal", "the session's branch", "N", "1");
  const QCommandLineOption form("form", "request this form at start", "CODE");
  const QCommandLineOption nuevo("nuevo", "with --form: start a new record");
  const QCommandLineOption snapshot("snapshot", "render the window to FILE (PNG) and end", "FILE");
  args.addOptions({db, user, branch, form, nuevo, snapshot});
  args.process(app);

  QString usuario = args.value(user);
  if (usuario.isEmpty()) {
    bool ok = false;
    usuario = QInputDialog::getText(nullptr, "LumApp362", "Usuario:", QLineEdit::Normal, "", &ok);
    if (!ok || usuario.isEmpty()) return 1;
  }

  HostWindow window;
  try {
    // The URL may hold a password: it is never echoed.
    window.Entrar(lum::cEntornoDatos::Conectar(args.value(db).toStdString()),
                  usuario.toStdString(), static_cast<int16_t>(args.value(branch).toInt()));
  } catch (const lum::Failure& f) {
    std::cerr << "lumhost: " << f.Description() << "\n";
    if (!args.isSet(snapshot)) QMessageBox::critical(nullptr, "LumApp362", QString::fromStdString(f.Description()));
    return 1;
  }
  window.resize(960, 640);
  window.show();
  if (args.isSet(form)) {
    FormView* vista = window.Solicitar(args.value(form).toStdString());
    if (vista && args.isSet(nuevo)) vista->Nuevo();
  }
  if (args.isSet(snapshot)) {
    QApplication::processEvents();
    if (!window.grab().save(args.value(snapshot), "PNG")) {
      std::cerr << "lumhost: cannot write " << args.value(snapshot).toStdString() << "\n";
      return 1;
    }
    return 0;
  }
  return app.exec();
}
