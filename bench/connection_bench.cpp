// Loading a 100,000-row query on SQLite: into a Recordset through the connection, against the
// floor of stepping the same query with the plain sqlite3 API and reading every column. The
// middle figure (the connection into a sink that only counts) shows the backend's own share.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

#include "contracts/sqlite/SqliteConnection.h"
#include "lumapp/contracts/Connection.h"
#include "lumapp/contracts/Recordset.h"

namespace {

constexpr int kRows = 100000;
constexpr const char* kQuery =
    "SELECT id, name, qty, price, amount, d, active FROM bench_rows ORDER BY id";

lum::ConnectionPtr& Db() {
  static lum::ConnectionPtr cn = [] {
    lum::ConnectionPtr c = lum::Connection::Open("sqlite::memory:");
    c->Execute(
        "CREATE TABLE bench_rows (id INT PRIMARY KEY, name VARCHAR(40), qty INTEGER, price "
        "DOUBLE, amount DECIMAL(12,2), d DATE, active BOOLEAN)");
    c->Execute("BEGIN");
    for (int i = 1; i <= kRows; ++i) {
      const std::string n = std::to_string(i);
      c->Execute("INSERT INTO bench_rows VALUES (" + n + ", 'Customer number " + n + "', " +
                 std::to_string(i % 97) + ", " + std::to_string(i * 0.25) + ", " +
                 std::to_string(i % 1000) + ".5, '2024-" + std::to_string(1 + i % 12) + "-" +
                 std::to_string(10 + i % 18) + "', " + std::to_string(i % 2) + ")");
    }
    c->Execute("COMMIT");
    return c;
  }();
  return cn;
}

sqlite3* Handle() {
  return std::static_pointer_cast<lum::sqlite::SqliteConnection>(Db())->Handle();
}

void BM_SqliteStepFloor(benchmark::State& state) {
  sqlite3* db = Handle();
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kQuery, -1, &st, nullptr);
    int64_t sum = 0;
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      sum += sqlite3_column_int64(st, 0);
      sum += sqlite3_column_bytes(st, 1) + (sqlite3_column_text(st, 1) ? 1 : 0);
      sum += sqlite3_column_int64(st, 2);
      sum += static_cast<int64_t>(sqlite3_column_double(st, 3));
      sum += static_cast<int64_t>(sqlite3_column_double(st, 4));
      sum += sqlite3_column_bytes(st, 5) + (sqlite3_column_text(st, 5) ? 1 : 0);
      sum += sqlite3_column_int64(st, 6);
      ++rows;
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
    if (rows != kRows) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SqliteStepFloor)->Unit(benchmark::kMillisecond);

class CountingSink : public lum::RowSink {
 public:
  int64_t values = 0, rows = 0;
  void Columns(std::vector<lum::ColumnInfo>) override {}
  void BeginRow() override { ++rows; }
  void Null() override { ++values; }
  void Integer(int64_t v) override { values += 1 + (v & 1); }
  void Real(double v) override { values += 1 + (v > 0); }
  void Text(std::string_view v) override { values += 1 + static_cast<int64_t>(v.size()); }
  void DateTime(lum::Date v) override { values += 1 + (v.Serial() > 0); }
  void Boolean(bool v) override { values += 1 + v; }
  void EndRow() override {}
};

void BM_ConnectionQueryIntoCountingSink(benchmark::State& state) {
  lum::ConnectionPtr cn = Db();
  for (auto _ : state) {
    CountingSink sink;
    cn->Query(kQuery, sink);
    benchmark::DoNotOptimize(sink.values);
    if (sink.rows != kRows) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ConnectionQueryIntoCountingSink)->Unit(benchmark::kMillisecond);

void BM_RecordsetOpen(benchmark::State& state) {
  lum::ConnectionPtr cn = Db();
  for (auto _ : state) {
    lum::Recordset rs;
    rs.Open(kQuery, cn, lum::adOpenStatic, lum::adLockReadOnly);
    if (rs.RecordCount() != kRows) state.SkipWithError("wrong row count");
    rs.Close();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RecordsetOpen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
