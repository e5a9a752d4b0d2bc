// lumhost: the reference host. Logs USER in on the catalogue of --db, shows the user's forms as a
// menu and each requested form as a tab. --form CODE requests a form at start; --snapshot FILE
// renders the window to a PNG and ends, never waiting for a person (see SnapshotDialogs).
//
// Exit status: 0 done; 1 the database or the catalogue failed; 2 the command line is wrong;
// 3 (--snapshot) a window asked for an answer, or the form asked for did not open: the reason is
// printed and each such window has its own picture beside FILE.
#include <QApplication>
#include <QStatusBar>
#include <QCommandLineParser>
#include <QDir>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>

#include "FormView.h"
#include "HostWindow.h"
#include "SnapshotDialogs.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Regional.h"
#include "lumapp/routines/Dialogs.h"

namespace {

constexpr const char* kBaseDemo = "sqlite:build/demo/demo.db";

int UsageError(const std::string& texto) {
  std::cerr << "lumhost: " << texto << " (lumhost --help)\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // A snapshot is drawn offscreen unless a platform is asked for: it never shows a window.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--snapshot") == 0 && std::getenv("QT_QPA_PLATFORM") == nullptr)
      qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("lumhost");
  QCommandLineParser args;
  args.setApplicationDescription("LumApp362 reference host");
  args.addHelpOption();
  const QCommandLineOption db(
      "db",
      QString("database: sqlite:FILE or mariadb://user@host:port/db (without it: %1)")
          .arg(kBaseDemo),
      "URL");
  const QCommandLineOption user("user", "the user (asked for when not given)", "USER");
  const QCommandLineOption branch("sucursal", "the session's branch (a whole number)", "N", "1");
  const QCommandLineOption form("form", "request this form at start", "CODE");
  const QCommandLineOption nuevo("nuevo", "with --form: start a new record");
  const QCommandLineOption buscar(
      "buscar", "with --form: show the first record whose FIELD holds TEXT", "FIELD=TEXT");
  const QCommandLineOption config("config", "load the forms from DIR/CODE.cfg (configuration text)",
                                  "DIR");
  const QCommandLineOption locale("locale", "regional settings of this locale (es_CO, en_US...)",
                                  "NAME");
  const QCommandLineOption snapshot(
      "snapshot",
      "render the window to FILE (PNG) and end; a window that would wait is drawn "
      "beside FILE and ends lumhost with status 3",
      "FILE");
  args.addOptions({db, user, branch, form, nuevo, buscar, config, locale, snapshot});
  args.process(app);

  // --- the command line, checked before anything opens
  bool ok = false;
  const int sucursal = args.value(branch).toInt(&ok);
  if (!ok || sucursal < 0 || sucursal > std::numeric_limits<int16_t>::max())
    return UsageError("--sucursal " + args.value(branch).toStdString() + ": not a branch number");
  if ((args.isSet(nuevo) || args.isSet(buscar)) && !args.isSet(form))
    return UsageError("--nuevo and --buscar need --form");
  std::string campoBuscado, textoBuscado;
  if (args.isSet(buscar)) {
    const QString b = args.value(buscar);
    const qsizetype igual = b.indexOf('=');
    if (igual <= 0) return UsageError("--buscar " + b.toStdString() + ": expected FIELD=TEXT");
    campoBuscado = b.left(igual).trimmed().toStdString();
    textoBuscado = b.mid(igual + 1).toStdString();
  }
  if (args.isSet(locale)) {
    try {
      lum::Regional::Current() = lum::Regional::FromLocale(args.value(locale).toStdString());
    } catch (const lum::Failure& f) {
      return UsageError("--locale " + args.value(locale).toStdString() + ": unknown locale (" +
                        f.Description() + ")");
    }
  }
  if (args.isSet(config) && !QDir(args.value(config)).exists())
    return UsageError("--config " + args.value(config).toStdString() + ": no such folder");
  std::string url = args.value(db).toStdString();
  if (!args.isSet(db)) {
    url = kBaseDemo;
    std::cerr << "lumhost: no --db given: opening " << url << "\n";
  }

  std::shared_ptr<SnapshotDialogs> snap;
  if (args.isSet(snapshot)) snap = std::make_shared<SnapshotDialogs>(args.value(snapshot));
  const auto Fin = [&](const std::string& motivo) {
    std::cerr << "lumhost: --snapshot did not finish: " << motivo << "\n";
    for (const SnapshotDialogs::Window& w : snap->Windows()) {
      std::cerr << "  a window asked for an answer: " << w.what << "\n";
      if (!w.picture.isEmpty()) std::cerr << "    its picture: " << w.picture.toStdString() << "\n";
    }
    return 3;
  };

  QString usuario = args.value(user);
  if (usuario.isEmpty()) {
    if (snap) {
      // The log-in would wait for a person: its picture, and the reason.
      QInputDialog login;
      login.setObjectName("Usuario");
      login.setWindowTitle("LumApp362");
      login.setLabelText("Usuario:");
      login.show();
      QApplication::processEvents();
      snap->Take(login);
      return Fin("no --user given: the log-in asks for one");
    }
    ok = false;
    usuario = QInputDialog::getText(nullptr, "LumApp362", "Usuario:", QLineEdit::Normal, "", &ok);
    if (!ok || usuario.isEmpty()) return 1;
  }

  HostWindow window(snap);
  if (args.isSet(config))
    window.ConfigFolder(QDir(args.value(config)).absolutePath().toStdString());
  try {
    // The URL may hold a password: it is never echoed.
    window.LogIn(lum::cEntornoDatos::Conectar(url), usuario.toStdString(),
                 static_cast<int16_t>(sucursal));
  } catch (const lum::Failure& f) {
    std::cerr << "lumhost: " << f.Description() << "\n";
    if (!snap) QMessageBox::critical(nullptr, "LumApp362", QString::fromStdString(f.Description()));
    return 1;
  }
  window.resize(1000, 720);
  window.show();
  std::string sinForm;
  if (window.App().FormsRS() && window.App().FormsRS()->RecordCount() == 0) {
    // Nobody of that name has a form: say so rather than show an empty menu.
    const std::string aviso = "El usuario " + usuario.toStdString() +
                              " no tiene ningún formulario asignado (¿está bien escrito?)";
    std::cerr << "lumhost: " << aviso << "\n";
    lum::CurrentDialogs().MessageBox(aviso, lum::MsgBoxButtons::OK, lum::MsgBoxIcon::Exclamation,
                                     "");
  }
  if (args.isSet(form)) {
    const std::string codigo = args.value(form).toStdString();
    FormView* vista = window.Request(codigo);
    if (!vista) {
      // The reason the request gave, as the status bar shows it to the person.
      const std::string motivo = window.statusBar()->currentMessage().toStdString();
      sinForm = "the form " + codigo + " did not open" + (motivo.empty() ? "" : " (" + motivo + ")");
      std::cerr << "lumhost: " << sinForm << "\n";
    }
    if (vista && args.isSet(nuevo)) vista->New();
    if (vista && args.isSet(buscar) && !vista->Search(campoBuscado, textoBuscado)) {
      std::cerr << "lumhost: " << vista->Status().toStdString() << "\n";
      if (snap && sinForm.empty()) sinForm = "--buscar found no record";
    }
  }
  if (snap) {
    QApplication::processEvents();
    if (!window.grab().save(args.value(snapshot), "PNG")) {
      std::cerr << "lumhost: cannot write " << args.value(snapshot).toStdString() << "\n";
      return 1;
    }
    if (!snap->Windows().empty())
      return Fin(sinForm.empty() ? "a window would have waited" : sinForm);
    if (!sinForm.empty()) return Fin(sinForm);
    return 0;
  }
  return app.exec();
}
