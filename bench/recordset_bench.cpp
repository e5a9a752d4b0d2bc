// The in-memory recordset over 100,000 and 1,000,000 rows of article codes and descriptions
// (5 columns: code, description, quantity, price, date), against its peers doing the same work:
//   (a) a full-scan Find: a LIKE '%..%' criterion that matches nothing;
//   (b) a Filter of two clauses joined by AND;
//   (c) Clone plus Save/Open of the whole recordset.
// Peers: an in-memory SQLite table queried with the equivalent WHERE (sqlite3 C API, LIKE ignores
// ASCII case), Qt's QSortFilterProxyModel over a QStandardItemModel (case-insensitive fixed
// string), and a floor: one memmem pass over the same description bytes laid end to end (for
// (c): copying those bytes).
//
// After the runs a summary gives every time as a ratio to the floor of its task, and the memory of
// each store per row next to the text bytes per row.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <malloc.h>
#include <sqlite3.h>
#include <string.h>

#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "lumapp/contracts/Recordset.h"

namespace {

struct Data {
  std::vector<std::string> code, desc;
  std::vector<int32_t> qty;
  std::vector<double> price, date;
  size_t textBytes = 0;
};

const Data& Rows(int n) {
  static std::map<int, Data> cache;
  auto it = cache.find(n);
  if (it != cache.end()) return it->second;
  Data& d = cache[n];
  const char* nouns[] = {"TORNILLO", "TUERCA",   "ARANDELA", "PERNO",      "CLAVO",   "BISAGRA",
                         "CANDADO",  "CABLE",    "TUBO",     "CODO",       "VALVULA", "LLAVE",
                         "BROCA",    "DISCO",    "LIJA",     "PINTURA",    "BROCHA",  "RODILLO",
                         "CINTA",    "SILICONA", "CAÑO",     "Abrazadera", "Taco",    "Manguera"};
  const char* adjectives[] = {"HEXAGONAL", "GALVANIZADO", "ACERO INOX", "BRONCE",
                              "PLASTICO",  "COBRE",       "ALUMINIO",   "PVC",
                              "NEGRO",     "BLANCO",      "reforzado",  "de presión"};
  const char* sizes[] = {"3/8 X 2", "1/4", "M8 X 40", "10 MM", "1/2", "2.5 MM", "20 L", "4 PULG"};
  std::mt19937 gen(2024);
  d.code.reserve(n), d.desc.reserve(n);
  for (int i = 0; i < n; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, "%c%c-%06d", 'A' + static_cast<int>(gen() % 26),
                  'A' + static_cast<int>(gen() % 26), i);
    std::string desc =
        std::string(nouns[gen() % 24]) + " " + adjectives[gen() % 12] + " " + sizes[gen() % 8];
    if (gen() % 3 == 0) desc += std::string(" ") + adjectives[gen() % 12];
    d.textBytes += std::strlen(code) + desc.size();
    d.code.emplace_back(code);
    d.desc.push_back(std::move(desc));
    d.qty.push_back(static_cast<int32_t>(gen() % 1000));
    d.price.push_back(static_cast<double>(gen() % 100000) / 100.0);
    d.date.push_back(43000.0 + gen() % 2000);
  }
  return d;
}

size_t MallocBytes() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// ---------------------------------------------------------------------------------------------
// The recordset

struct Built {
  std::shared_ptr<lum::Recordset> rs;
  size_t bytes = 0;
};

const Built& RecordsetOf(int n) {
  static std::map<int, Built> cache;
  auto it = cache.find(n);
  if (it != cache.end()) return it->second;
  const Data& d = Rows(n);
  const size_t before = MallocBytes();
  auto rs = std::make_shared<lum::Recordset>();
  auto loader = rs->Load();
  loader->Columns({{"CODIGO", lum::adVarChar, 12, 0, 0, 0},
                   {"DESCRIPCION", lum::adVarChar, 60, 0, 0, 0},
                   {"CANTIDAD", lum::adInteger, 4, 0, 0, 0},
                   {"PRECIO", lum::adDouble, 8, 0, 0, 0},
                   {"FECHA", lum::adDBTimeStamp, 8, 0, 0, 0}});
  for (int i = 0; i < n; ++i) {
    loader->BeginRow();
    loader->Text(d.code[i]);
    loader->Text(d.desc[i]);
    loader->Integer(d.qty[i]);
    loader->Real(d.price[i]);
    loader->DateTime(lum::Date(d.date[i]));
    loader->EndRow();
  }
  loader->Finish();
  Built& b = cache[n];
  b.rs = rs;
  b.bytes = MallocBytes() - before;
  return b;
}

constexpr const char* kFindNothing = "DESCRIPCION LIKE '%qz%'";
constexpr const char* kTwoClauses = "DESCRIPCION LIKE '%acero%' AND CANTIDAD > 500";

std::map<std::string, double>& Memory() {
  static std::map<std::string, double> m;
  return m;
}

void BM_Find_Recordset(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Built& b = RecordsetOf(n);
  for (auto _ : state) {
    b.rs->MoveFirst();
    b.rs->Find(kFindNothing);
    if (!b.rs->Eof()) state.SkipWithError("found a row");
  }
  state.counters["bytes_per_row"] = static_cast<double>(b.bytes) / n;
  state.counters["text_bytes_per_row"] = static_cast<double>(Rows(n).textBytes) / n;
  Memory()["recordset/" + std::to_string(n)] = static_cast<double>(b.bytes) / n;
}

void BM_Filter_Recordset(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Built& b = RecordsetOf(n);
  int32_t count = 0;
  for (auto _ : state) {
    b.rs->Filter(kTwoClauses);
    count = b.rs->RecordCount();
  }
  b.rs->Filter("");
  state.counters["rows"] = count;
}

void BM_CloneSaveOpen_Recordset(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Built& b = RecordsetOf(n);
  for (auto _ : state) {
    auto clone = b.rs->Clone();
    lum::Stream stream;
    clone->Save(stream);
    stream.Position(0);
    lum::Recordset copy;
    copy.Open(stream);
    if (copy.RecordCount() != n) state.SkipWithError("lost rows");
  }
}

// ---------------------------------------------------------------------------------------------
// SQLite in memory

struct Db {
  sqlite3* db = nullptr;
  size_t bytes = 0;
};

const Db& SqliteOf(int n) {
  static std::map<int, Db> cache;
  auto it = cache.find(n);
  if (it != cache.end()) return it->second;
  const Data& d = Rows(n);
  const auto before = sqlite3_memory_used();
  Db& out = cache[n];
  sqlite3_open(":memory:", &out.db);
  sqlite3_exec(out.db,
               "CREATE TABLE t(codigo TEXT, descripcion TEXT, cantidad INTEGER, precio REAL, "
               "fecha REAL); BEGIN",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* ins;
  sqlite3_prepare_v2(out.db, "INSERT INTO t VALUES(?,?,?,?,?)", -1, &ins, nullptr);
  for (int i = 0; i < n; ++i) {
    sqlite3_bind_text(ins, 1, d.code[i].data(), static_cast<int>(d.code[i].size()), SQLITE_STATIC);
    sqlite3_bind_text(ins, 2, d.desc[i].data(), static_cast<int>(d.desc[i].size()), SQLITE_STATIC);
    sqlite3_bind_int(ins, 3, d.qty[i]);
    sqlite3_bind_double(ins, 4, d.price[i]);
    sqlite3_bind_double(ins, 5, d.date[i]);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_exec(out.db, "COMMIT", nullptr, nullptr, nullptr);
  out.bytes = static_cast<size_t>(sqlite3_memory_used() - before);
  Memory()["sqlite/" + std::to_string(n)] = static_cast<double>(out.bytes) / n;
  return out;
}

int64_t RunQuery(sqlite3* db, const char* sql) {
  sqlite3_stmt* st;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  int64_t rows = 0;
  while (sqlite3_step(st) == SQLITE_ROW) ++rows;
  sqlite3_finalize(st);
  return rows;
}

void BM_Find_Sqlite(benchmark::State& state) {
  const Db& db = SqliteOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (RunQuery(db.db, "SELECT rowid FROM t WHERE descripcion LIKE '%qz%' LIMIT 1") != 0)
      state.SkipWithError("found a row");
  }
}

void BM_Filter_Sqlite(benchmark::State& state) {
  const Db& db = SqliteOf(static_cast<int>(state.range(0)));
  int64_t rows = 0;
  for (auto _ : state)
    rows =
        RunQuery(db.db, "SELECT rowid FROM t WHERE descripcion LIKE '%acero%' AND cantidad > 500");
  state.counters["rows"] = static_cast<double>(rows);
}

// An in-memory copy of the whole database: serialise, then open the copy.
void BM_CloneSaveOpen_Sqlite(benchmark::State& state) {
  const Db& db = SqliteOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    sqlite3_int64 size = 0;
    unsigned char* image = sqlite3_serialize(db.db, "main", &size, 0);
    sqlite3* copy;
    sqlite3_open(":memory:", &copy);
    sqlite3_deserialize(copy, "main", image, size, size,
                        SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
    if (RunQuery(copy, "SELECT count(*) FROM t") != 1) state.SkipWithError("copy failed");
    sqlite3_close(copy);
  }
}

// ---------------------------------------------------------------------------------------------
// Qt models

class TwoClauseProxy : public QSortFilterProxyModel {
 public:
  bool twoClauses = false;
  void Refilter() { invalidateFilter(); }

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    if (!twoClauses) return QSortFilterProxyModel::filterAcceptsRow(row, parent);
    const QAbstractItemModel* m = sourceModel();
    return m->index(row, 1, parent)
               .data()
               .toString()
               .contains(QLatin1String("acero"), Qt::CaseInsensitive) &&
           m->index(row, 2, parent).data().toInt() > 500;
  }
};

struct QtPeer {
  std::unique_ptr<QStandardItemModel> model;
  std::unique_ptr<TwoClauseProxy> proxy;
  size_t bytes = 0;
};

QtPeer& QtOf(int n) {
  static std::map<int, QtPeer> cache;
  auto it = cache.find(n);
  if (it != cache.end()) return it->second;
  const Data& d = Rows(n);
  QtPeer& q = cache[n];
  const size_t before = MallocBytes();
  q.model = std::make_unique<QStandardItemModel>(n, 5);
  for (int i = 0; i < n; ++i) {
    q.model->setItem(i, 0, new QStandardItem(QString::fromStdString(d.code[i])));
    q.model->setItem(i, 1, new QStandardItem(QString::fromStdString(d.desc[i])));
    auto* qty = new QStandardItem;
    qty->setData(d.qty[i], Qt::DisplayRole);
    q.model->setItem(i, 2, qty);
    auto* price = new QStandardItem;
    price->setData(d.price[i], Qt::DisplayRole);
    q.model->setItem(i, 3, price);
    auto* date = new QStandardItem;
    date->setData(d.date[i], Qt::DisplayRole);
    q.model->setItem(i, 4, date);
  }
  q.bytes = MallocBytes() - before;
  Memory()["qt/" + std::to_string(n)] = static_cast<double>(q.bytes) / n;
  q.proxy = std::make_unique<TwoClauseProxy>();
  q.proxy->setSourceModel(q.model.get());
  q.proxy->setFilterKeyColumn(1);
  q.proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
  return q;
}

void BM_Find_Qt(benchmark::State& state) {
  QtPeer& q = QtOf(static_cast<int>(state.range(0)));
  q.proxy->twoClauses = false;
  bool flip = false;
  for (auto _ : state) {
    // Two strings that match nothing, so that every pass filters every row again.
    q.proxy->setFilterFixedString((flip = !flip) ? QStringLiteral("qz") : QStringLiteral("zq"));
    if (q.proxy->rowCount() != 0) state.SkipWithError("found a row");
  }
  q.proxy->setFilterFixedString(QString());
}

void BM_Filter_Qt(benchmark::State& state) {
  QtPeer& q = QtOf(static_cast<int>(state.range(0)));
  q.proxy->setFilterFixedString(QString());
  q.proxy->twoClauses = true;
  int rows = 0;
  for (auto _ : state) {
    q.proxy->Refilter();
    rows = q.proxy->rowCount();
  }
  q.proxy->twoClauses = false;
  q.proxy->Refilter();
  state.counters["rows"] = rows;
}

// ---------------------------------------------------------------------------------------------
// The floor: the same description bytes, contiguous, scanned with glibc's memmem in one pass
// (exact bytes, so it does less than a search that ignores letter case); a hit is mapped back to
// its row through the row starts.

struct Flat {
  std::string bytes;
  std::vector<uint32_t> start, len;
  // The row whose bytes hold position `at`.
  size_t RowAt(size_t at) const {
    return static_cast<size_t>(std::upper_bound(start.begin(), start.end(), at) - start.begin()) -
           1;
  }
};

const Flat& FlatOf(int n) {
  static std::map<int, Flat> cache;
  auto it = cache.find(n);
  if (it != cache.end()) return it->second;
  const Data& d = Rows(n);
  Flat& f = cache[n];
  for (const auto& s : d.desc) {
    f.start.push_back(static_cast<uint32_t>(f.bytes.size()));
    f.len.push_back(static_cast<uint32_t>(s.size()));
    f.bytes += s;
  }
  return f;
}

// Every row whose text holds `needle` (a hit across two rows' bytes is not one), first only.
template <class OnRow>
void ScanBlock(const Flat& f, std::string_view needle, OnRow&& onRow) {
  const char* base = f.bytes.data();
  size_t from = 0;
  while (from < f.bytes.size()) {
    const void* hit = memmem(base + from, f.bytes.size() - from, needle.data(), needle.size());
    if (!hit) return;
    const size_t at = static_cast<size_t>(static_cast<const char*>(hit) - base);
    const size_t row = f.RowAt(at);
    const size_t end = f.start[row] + f.len[row];
    if (at + needle.size() <= end) {
      if (!onRow(row)) return;
      from = end;
    } else {
      from = at + 1;
    }
  }
}

void BM_Find_Floor(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Flat& f = FlatOf(n);
  for (auto _ : state) {
    int64_t found = -1;
    ScanBlock(f, "qz", [&](size_t row) {
      found = static_cast<int64_t>(row);
      return false;
    });
    benchmark::DoNotOptimize(found);
  }
}

void BM_Filter_Floor(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Flat& f = FlatOf(n);
  const Data& d = Rows(n);
  std::vector<uint32_t> out;
  for (auto _ : state) {
    out.clear();
    ScanBlock(f, "ACERO", [&](size_t row) {
      if (d.qty[row] > 500) out.push_back(static_cast<uint32_t>(row));
      return true;
    });
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["rows"] = static_cast<double>(out.size());
}

// Copying the rows' bytes once (the least a copy can do), code and description text included.
void BM_CloneSaveOpen_Floor(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Flat& f = FlatOf(n);
  const Data& d = Rows(n);
  const size_t fixed = static_cast<size_t>(n) * (4 + 8 + 8);
  std::string codes;
  for (const auto& c : d.code) codes += c;
  for (auto _ : state) {
    std::string copy;
    copy.reserve(f.bytes.size() + codes.size() + fixed);
    copy.append(f.bytes);
    copy.append(codes);
    copy.append(reinterpret_cast<const char*>(d.qty.data()), d.qty.size() * 4);
    copy.append(reinterpret_cast<const char*>(d.price.data()), d.price.size() * 8);
    copy.append(reinterpret_cast<const char*>(d.date.data()), d.date.size() * 8);
    benchmark::DoNotOptimize(copy.data());
  }
}

#define ROWS Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Find_Floor)->ROWS;
BENCHMARK(BM_Find_Recordset)->ROWS;
BENCHMARK(BM_Find_Sqlite)->ROWS;
BENCHMARK(BM_Find_Qt)->ROWS;
BENCHMARK(BM_Filter_Floor)->ROWS;
BENCHMARK(BM_Filter_Recordset)->ROWS;
BENCHMARK(BM_Filter_Sqlite)->ROWS;
BENCHMARK(BM_Filter_Qt)->ROWS;
BENCHMARK(BM_CloneSaveOpen_Floor)->ROWS;
BENCHMARK(BM_CloneSaveOpen_Recordset)->ROWS;
BENCHMARK(BM_CloneSaveOpen_Sqlite)->ROWS;

// Keeps each run's time per iteration for the summary.
class Collecting : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ns;  // "Find_Recordset/100000" -> ns per iteration
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (!r.error_occurred)
        ns[r.benchmark_name().substr(3)] =
            r.GetAdjustedRealTime() * (r.time_unit == benchmark::kMillisecond ? 1e6 : 1.0);
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Collecting reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatio to the floor of each task (lower is faster):\n");
  std::printf("%-14s %9s %10s %10s %10s %10s\n", "task", "rows", "floor ms", "recordset", "sqlite",
              "qt");
  for (const char* task : {"Find", "Filter", "CloneSaveOpen"}) {
    for (const char* rows : {"100000", "1000000"}) {
      auto get = [&](const char* who) {
        auto it = reporter.ns.find(std::string(task) + "_" + who + "/" + rows);
        return it == reporter.ns.end() ? -1.0 : it->second;
      };
      const double floor = get("Floor");
      if (floor <= 0) continue;
      auto ratio = [&](const char* who) {
        const double t = get(who);
        return t < 0 ? std::string("-") : std::to_string(t / floor).substr(0, 6);
      };
      std::printf("%-14s %9s %10.3f %10s %10s %10s\n", task, rows, floor / 1e6,
                  ratio("Recordset").c_str(), ratio("Sqlite").c_str(), ratio("Qt").c_str());
    }
  }
  std::printf(
      "\nMemory per row (malloc'ed bytes after building; SQLite by sqlite3_memory_used):\n");
  for (const auto& [key, perRow] : Memory()) {
    const int n = std::stoi(key.substr(key.find('/') + 1));
    std::printf("  %-18s %8.1f bytes/row  (text %.1f bytes/row)\n", key.c_str(), perRow,
                static_cast<double>(Rows(n).textBytes) / n);
  }
  benchmark::Shutdown();
  return 0;
}
