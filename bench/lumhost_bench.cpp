// lumhost from the start to its first picture, on a form of 200 fields over a table of 100,000
// rows (SQLite, a file): the log-in (HostWindow::LogIn: the user's forms), the form request (the
// definition read from the catalogue), the form view (the keys of the records, the first record,
// 200 editors in a scroll area), the window shown and drawn (QWidget::grab). Goal: within twice
// its floor.
//
// Floor: the same window written by hand for that one table, with what a hand-written form with a
// lazy model reads: with plain sqlite3, the number of rows and the first row only; the same
// editors (a title and a line edit per field, in a scroll area), shown and drawn. No catalogue, no
// library.
//
// Every iteration checks the picture and the first record's values in the editors.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "FormView.h"
#include "HostWindow.h"
#include "lumapp/contracts/Connection.h"
#include "lumapp/contracts/SqlScript.h"
#include "lumapp/contracts/companions/cEntornoDatos.h"
#include "lumapp/qt/QtDialogs.h"
#include "lumapp/state/SessionState.h"

namespace {

constexpr int kFields = 200;  // the key and C1 .. C199
constexpr int kRows = 100000;

std::string Read(const std::string& relative) {
  std::ifstream in(std::string(LUM_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The demo catalogue, and the form GRANDE over the table grande: every row holds its first and
// last text column; the first row, every column.
const std::string& Database() {
  static QTemporaryDir dir;
  static std::string path;
  if (!path.empty()) return path;
  path = dir.filePath("grande.db").toStdString();
  const lum::ConnectionPtr cn = lum::Connection::Open("sqlite:" + path + "?mode=rwc");
  lum::RunScript(*cn, Read("samples/catalogue.sql"));
  std::string tabla = "CREATE TABLE grande (Id INT NOT NULL PRIMARY KEY";
  std::string campos =
      "INSERT INTO campos (IdForm, LlaveComb, IndexC, NomCampo, Titulo, Tipo, Tabla, Campo, "
      "Origen, Estilo, Ancho, AnchoTitulo) VALUES ('GRANDE', 'GRANDE-Id', 0, 'Id', 'Id', "
      "'NUMERO', 'grande', 'Id', 'LLAVE', 'NORMAL', 900, 1500)";
  std::string primera = "INSERT INTO grande VALUES (1";
  for (int i = 1; i < kFields; ++i) {
    const std::string n = "C" + std::to_string(i);
    tabla += ", " + n + " VARCHAR(20)";
    campos += ", ('GRANDE', 'GRANDE-" + n + "', " + std::to_string(i) + ", '" + n + "', 'Campo " +
              std::to_string(i) + "', 'TEXTO', 'grande', '" + n +
              "', 'Index', 'NORMAL', 1500, 1500)";
    primera += ", 'v" + std::to_string(i) + "'";
  }
  lum::RunScript(
      *cn,
      tabla + ");\n" + campos +
          ";\nINSERT INTO formularios (IdForm, ObjetoSQL, Modulo, Tipo_Obj_SQL, Titulo, Tabla, "
          "Llave, SePuedeAgregar, SePuedeModificar, SePuedeEliminar, TieneDetalles) VALUES "
          "('GRANDE', 'grande', 1, 'TABLA', 'Grande', 'grande', 'Id', 1, 1, 1, 0);\n"
          "INSERT INTO usuariosform (IdPermiso, CodForm, CodUser, Filtro, VER, INSERTAR, "
          "EDITAR, ELIMINAR) VALUES (100, 'GRANDE', 'ana', '', 1, 1, 1, 1);\n" +
          primera + ");\n");
  // The other rows straight through sqlite3: the set-up is not measured.
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::abort();
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO grande (Id, C1, C199) VALUES (?, ?, ?)", -1, &st, nullptr);
  for (int r = 2; r <= kRows; ++r) {
    const std::string a = "a" + std::to_string(r), z = "z" + std::to_string(r);
    sqlite3_bind_int(st, 1, r);
    sqlite3_bind_text(st, 2, a.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, z.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) != SQLITE_DONE) std::abort();
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return path;
}

bool Shows(const QWidget& w, const char* name, const char* text) {
  const auto* e = w.findChild<QLineEdit*>(name);
  return e && e->text() == text;
}

void BM_Lumhost_StartToFirstPicture(benchmark::State& state) {
  const std::string url = "sqlite:" + Database();
  for (auto _ : state) {
    HostWindow window;
    window.LogIn(lum::cEntornoDatos::Conectar(url), "ana");
    FormView* v = window.Request("GRANDE");
    window.resize(1000, 720);
    window.show();
    const QPixmap picture = window.grab();
    benchmark::DoNotOptimize(picture.cacheKey());
    if (!v || picture.isNull() || v->RecordCount() != kRows || !Shows(*v, "Id", "1") ||
        !Shows(*v, "C1", "v1") || !Shows(*v, "C199", "v199")) {
      state.SkipWithError("lumhost did not show the first record");
      break;
    }
  }
  lum::Session().EntornoDatos = nullptr;
  lum::Session().CN = nullptr;
  lum::Session().FormsRS = nullptr;
}

// The floor: the same window by hand, reading only the count and the first row.
void BM_Floor_HandWrittenLazyForm(benchmark::State& state) {
  const std::string path = Database();
  for (auto _ : state) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      std::abort();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM grande", -1, &st, nullptr);
    sqlite3_step(st);
    const int rows = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "SELECT * FROM grande ORDER BY Id LIMIT 1", -1, &st, nullptr);
    if (sqlite3_step(st) != SQLITE_ROW) std::abort();

    QWidget window;
    auto* raiz = new QVBoxLayout(&window);
    auto* barra = new QHBoxLayout;
    raiz->addLayout(barra);
    barra->addWidget(new QPushButton("<", &window));
    barra->addWidget(new QPushButton(">", &window));
    barra->addWidget(new QLabel(QString("Registro 1 de %1").arg(rows), &window));
    barra->addStretch();
    auto* area = new QScrollArea(&window);
    area->setWidgetResizable(true);
    auto* hoja = new QWidget(area);
    auto* filas = new QVBoxLayout(hoja);
    for (int i = 0; i < kFields; ++i) {
      auto* celda = new QWidget(hoja);
      auto* h = new QHBoxLayout(celda);
      h->setContentsMargins(0, 0, 0, 0);
      auto* titulo = new QLabel(i == 0 ? QString("Id") : QString("Campo %1").arg(i), celda);
      titulo->setFixedWidth(100);
      h->addWidget(titulo);
      auto* e = new QLineEdit(celda);
      e->setObjectName(i == 0 ? QString("Id") : QString("C%1").arg(i));
      e->setFixedWidth(i == 0 ? 60 : 100);
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
      e->setText(text ? QString::fromUtf8(text) : QString());
      h->addWidget(e);
      h->addStretch();
      filas->addWidget(celda);
    }
    filas->addStretch();
    area->setWidget(hoja);
    raiz->addWidget(area, 1);
    auto* botones = new QHBoxLayout;
    raiz->addLayout(botones);
    botones->addStretch();
    for (const char* b : {"Nuevo", "Editar", "Eliminar", "Cancelar", "Guardar"})
      botones->addWidget(new QPushButton(b, &window));
    sqlite3_finalize(st);
    sqlite3_close(db);
    window.resize(1000, 720);
    window.show();
    const QPixmap picture = window.grab();
    benchmark::DoNotOptimize(picture.cacheKey());
    if (picture.isNull() || rows != kRows || !Shows(window, "Id", "1") ||
        !Shows(window, "C1", "v1") || !Shows(window, "C199", "v199")) {
      state.SkipWithError("the hand-written form did not show the first record");
      break;
    }
  }
}

BENCHMARK(BM_Lumhost_StartToFirstPicture)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Floor_HandWrittenLazyForm)->Unit(benchmark::kMillisecond)->MinTime(2.0);

class Collecting : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ms;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred) ms[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Windows are drawn offscreen: the figures are the program's, not a screen's.
  if (!std::getenv("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  std::fprintf(stderr, "building the table of %d rows...\n", kRows);
  Database();
  Collecting reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto lumhost = reporter.ms.find("BM_Lumhost_StartToFirstPicture/min_time:2.000");
  const auto floor = reporter.ms.find("BM_Floor_HandWrittenLazyForm/min_time:2.000");
  if (lumhost != reporter.ms.end() && floor != reporter.ms.end()) {
    const double ratio = lumhost->second / floor->second;
    std::printf(
        "\nlumhost, start to first picture: %.1f ms; hand-written lazy form: %.1f ms; "
        "%.2fx (goal 2x): %s\n",
        lumhost->second, floor->second, ratio, ratio <= 2.0 ? "ok" : "OVER");
  }
  benchmark::Shutdown();
  return 0;
}
