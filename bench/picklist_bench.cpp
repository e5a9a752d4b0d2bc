// The pick list over 100,000 rows: a key press's search and an F7 filter, each against the budget
// of one 60 Hz frame (16.7 ms). Peer: the same search and filter through a QSortFilterProxyModel
// over a QStandardItemModel.
//
// Every iteration is one key press or one filter, so the Time column is the figure to compare
// with the budget.
#include <benchmark/benchmark.h>

#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "lumapp/contracts/Recordset.h"
#include "lumapp/routines/OrigenFilas.h"

namespace {

constexpr int kRows = 100000;

struct Row {
  int32_t codigo;
  std::string nombre;
  std::string ciudad;
};

// Names made of a pool of first names and surnames; the last row alone holds "Último".
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = [] {
    const char* first[] = {"Ana",    "Bernardo", "Carla", "Diego",  "Elena", "Fabián",
                           "Gloria", "Héctor",   "Inés",  "Jorge",  "Lucía", "Mario",
                           "Nora",   "Óscar",    "Paula", "Ramiro", "Sofía", "Tomás"};
    const char* last[] = {"Pérez", "Ruiz",    "Andrade", "Sosa",  "Gil",     "Díaz",
                          "Mora",  "Salazar", "Vega",    "Cueva", "Benítez", "Ortiz"};
    const char* cities[] = {"Quito", "Lima", "Cuenca", "Loja", "Ambato", "Bogotá"};
    std::mt19937 gen(42);
    std::vector<Row> out;
    out.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
      std::string name = std::string(first[gen() % 18]) + " " + last[gen() % 12] + " " +
                         last[gen() % 12] + " " + std::to_string(100000 + i);
      out.push_back({i + 1, name, cities[gen() % 6]});
    }
    out.back().nombre = "Zacarías Último";
    return out;
  }();
  return rows;
}

lum::RecordsetPtr MakeRecordset() {
  auto rs = std::make_shared<lum::Recordset>();
  rs->Fields().Append("nombre", lum::adVarChar, 60);
  rs->Fields().Append("ciudad", lum::adVarChar, 30);
  rs->Fields().Append("codigo", lum::adInteger);
  rs->Open();
  for (const Row& r : Rows()) {
    rs->AddNew();
    rs->Fields().Item(0).Value(lum::Variant(r.nombre));
    rs->Fields().Item(1).Value(lum::Variant(r.ciudad));
    rs->Fields().Item(2).Value(lum::Variant(r.codigo));
    rs->Update();
  }
  rs->MoveFirst();
  return rs;
}

std::unique_ptr<lum::OrigenFilas> MakeWindow() {
  auto w = std::make_unique<lum::OrigenFilas>();
  w->datOrigen = MakeRecordset();
  w->AncColS = "4000;1500;900";
  w->ColDep = 1;
  w->Load();
  w->Activate();
  return w;
}

// Each iteration is one key press: a letter typed, then taken back with Backspace, and so on;
// every one of them searches the whole list.
void BM_KeyPress_NoMatch(benchmark::State& state) {
  auto w = MakeWindow();
  w->Type("zz");
  bool typed = false;
  for (auto _ : state) {
    w->KeyPress(typed ? U'\b' : U'q');
    typed = !typed;
  }
  if (w->CurrentRow() != 0) state.SkipWithError("the search moved off the first row");
}
BENCHMARK(BM_KeyPress_NoMatch)->Unit(benchmark::kMillisecond);

// The only match is the last row, in a different letter case and with an accented letter.
void BM_KeyPress_LastRow(benchmark::State& state) {
  auto w = MakeWindow();
  w->Type("ÚLTIM");
  bool typed = false;
  for (auto _ : state) {
    w->KeyPress(typed ? U'\b' : U'o');
    typed = !typed;
  }
  if (w->CurrentRow() != kRows - 1) state.SkipWithError("the last row was not found");
}
BENCHMARK(BM_KeyPress_LastRow)->Unit(benchmark::kMillisecond);

// F4 to the next match of a common text (the next match is near).
void BM_F4_Next(benchmark::State& state) {
  auto w = MakeWindow();
  w->Type("pérez");
  for (auto _ : state) {
    w->KeyDown(lum::OrigenFilas::Keys::F4);
    if (w->CurrentRow() == kRows - 1) {  // wrap around before the end
      state.PauseTiming();
      w->ClickRow(0);
      w->ParteIni = "pérez";
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_F4_Next)->Unit(benchmark::kMillisecond);

// F7 on the whole list, and F7 again on what the first one left.
void BM_F7_Filter(benchmark::State& state) {
  const bool second = state.range(0) == 1;
  auto w = MakeWindow();
  int32_t left = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w->datOrigen->Filter("");
    if (second) {
      w->ParteIni = "pérez";
      w->KeyDown(lum::OrigenFilas::Keys::F7);
    }
    w->ParteIni = "sosa";
    state.ResumeTiming();
    w->KeyDown(lum::OrigenFilas::Keys::F7);
    left = w->RowCount();
  }
  state.counters["rows_left"] = left;
}
BENCHMARK(BM_F7_Filter)->Arg(0)->Arg(1)->ArgNames({"and"})->Unit(benchmark::kMillisecond);

// --- the peer

struct QtPeer {
  QStandardItemModel model;
  QSortFilterProxyModel proxy;
  QtPeer() : model(kRows, 3) {
    for (int i = 0; i < kRows; ++i) {
      const Row& r = Rows()[static_cast<size_t>(i)];
      model.setItem(i, 0, new QStandardItem(QString::fromStdString(r.nombre)));
      model.setItem(i, 1, new QStandardItem(QString::fromStdString(r.ciudad)));
      model.setItem(i, 2, new QStandardItem(QString::number(r.codigo)));
    }
    proxy.setSourceModel(&model);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy.setFilterKeyColumn(0);
  }
};

QtPeer& Peer() {
  static QtPeer peer;
  return peer;
}

// A key press's search: the first row containing the text, in any letter case.
void BM_Qt_KeyPress(benchmark::State& state) {
  QtPeer& p = Peer();
  const QString texts[] = {QStringLiteral("zzq"), QStringLiteral("zz"), QStringLiteral("último"),
                           QStringLiteral("últim")};
  const bool lastRow = state.range(0) == 1;
  int found = -1;
  int k = 0;
  for (auto _ : state) {
    QModelIndexList hits = p.proxy.match(p.proxy.index(0, 0), Qt::DisplayRole,
                                         texts[(lastRow ? 2 : 0) + k], 1, Qt::MatchContains);
    found = hits.isEmpty() ? -1 : hits.first().row();
    k = 1 - k;
  }
  if (lastRow && found != kRows - 1) state.SkipWithError("the last row was not found");
  if (!lastRow && found != -1) state.SkipWithError("found a row that should not match");
}
BENCHMARK(BM_Qt_KeyPress)->Arg(0)->Arg(1)->ArgNames({"last_row"})->Unit(benchmark::kMillisecond);

// F7's peer: the proxy's filter on the name column.
void BM_Qt_Filter(benchmark::State& state) {
  QtPeer& p = Peer();
  int left = 0;
  for (auto _ : state) {
    state.PauseTiming();
    p.proxy.setFilterFixedString(QString());
    state.ResumeTiming();
    p.proxy.setFilterFixedString(QStringLiteral("sosa"));
    left = p.proxy.rowCount();
  }
  state.counters["rows_left"] = left;
}
BENCHMARK(BM_Qt_Filter)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
