// Loading a 100,000-row query on SQLite: into a Recordset through the connection, against two
// floors: stepping the same query with the plain sqlite3 API and reading every column, and that
// plus keeping every value in plain typed arrays sized beforehand (what any load must at least
// do). The middle figure (the connection into a sink that only counts) shows the backend's own
// share.
//
// Translating the MySQL dialect: typical statements and multi-row inserts of 1,000 to 20,000 rows
// (up to 1 MB of text), against SQLite's own prepare and step of the translated text.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

#include "contracts/sqlite/MysqlDialect.h"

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

// The least a loaded result must do beyond stepping: keep every value in memory, typed, in
// arrays grown as the rows come (the row count is not known in advance), with a Null mark per
// value and the dates read from their text into day numbers. Plain std::vector columns and one
// text arena with offsets; the values are checked after the load.
struct PlainColumns {
  std::vector<int32_t> id, qty;
  std::vector<double> price, amount, day;
  std::vector<uint8_t> active;
  std::vector<uint32_t> nameAt;
  std::string names;
  std::vector<uint8_t> nulls;  // one byte of Null marks per row (7 columns)
};

// "YYYY-M-D" (one or two digits each) as days from 1899-12-30; -1 when it is not one.
double DayNumber(const char* p, int n) {
  int y = 0, m = 0, d = 0, i = 0;
  for (; i < n && p[i] != '-'; ++i) y = y * 10 + (p[i] - '0');
  for (++i; i < n && p[i] != '-'; ++i) m = m * 10 + (p[i] - '0');
  for (++i; i < n; ++i) d = d * 10 + (p[i] - '0');
  if (m < 1 || m > 12 || d < 1 || d > 31) return -1;
  y -= m <= 2;
  const int era = y / 400, yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 693899;
}

void BM_SqliteStepStoreFloor(benchmark::State& state) {
  sqlite3* db = Handle();
  for (auto _ : state) {
    PlainColumns c;
    // Sized for the rows beforehand: growing costs nothing here, which no real load can do.
    c.id.reserve(kRows), c.qty.reserve(kRows), c.price.reserve(kRows), c.amount.reserve(kRows);
    c.day.reserve(kRows), c.active.reserve(kRows), c.nameAt.reserve(kRows), c.nulls.reserve(kRows);
    c.names.reserve(size_t{kRows} * 22);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kQuery, -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      // The statement's value objects: the cheapest way to both test for Null and read.
      sqlite3_value* v[7];
      uint8_t nulls = 0;
      for (int i = 0; i < 7; ++i) {
        v[i] = sqlite3_column_value(st, i);
        nulls |= (sqlite3_value_type(v[i]) == SQLITE_NULL) << i;
      }
      c.nulls.push_back(nulls);
      c.id.push_back(static_cast<int32_t>(sqlite3_value_int64(v[0])));
      const auto* name = reinterpret_cast<const char*>(sqlite3_value_text(v[1]));
      c.nameAt.push_back(static_cast<uint32_t>(c.names.size()));
      c.names.append(name, static_cast<size_t>(sqlite3_value_bytes(v[1])));
      c.qty.push_back(static_cast<int32_t>(sqlite3_value_int64(v[2])));
      c.price.push_back(sqlite3_value_double(v[3]));
      c.amount.push_back(sqlite3_value_double(v[4]));
      const auto* d = reinterpret_cast<const char*>(sqlite3_value_text(v[5]));
      c.day.push_back(DayNumber(d, sqlite3_value_bytes(v[5])));
      c.active.push_back(sqlite3_value_int64(v[6]) != 0);
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(c.names.data());
    // The last row: number 100000, dated 2024-05-20 (day 45432).
    if (c.id.size() != kRows || c.id.back() != kRows || c.day.back() != 45432 ||
        std::string_view(c.names).substr(c.nameAt.back()) != "Customer number 100000")
      state.SkipWithError("wrong rows");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SqliteStepStoreFloor)->Unit(benchmark::kMillisecond);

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

size_t MallocBytes() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// The bytes of every value of the query written as text, per row.
double TextBytesPerRow() {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(Handle(), kQuery, -1, &st, nullptr);
  int64_t bytes = 0;
  while (sqlite3_step(st) == SQLITE_ROW)
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      sqlite3_column_text(st, i);
      bytes += sqlite3_column_bytes(st, i);
    }
  sqlite3_finalize(st);
  return static_cast<double>(bytes) / kRows;
}

void BM_RecordsetOpen(benchmark::State& state) {
  lum::ConnectionPtr cn = Db();
  size_t bytes = 0;
  for (auto _ : state) {
    const size_t before = MallocBytes();
    lum::Recordset rs;
    rs.Open(kQuery, cn, lum::adOpenStatic, lum::adLockReadOnly);
    bytes = MallocBytes() - before;
    if (rs.RecordCount() != kRows) state.SkipWithError("wrong row count");
    rs.MoveLast();
    if (rs.Value("id").Int32() != kRows || rs.Value("name").Text() != "Customer number 100000")
      state.SkipWithError("wrong last row");
    rs.Close();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  // What the loaded rows take, next to the text of their values.
  state.counters["bytes_per_row"] = static_cast<double>(bytes) / kRows;
  state.counters["text_bytes_per_row"] = TextBytesPerRow();
}
BENCHMARK(BM_RecordsetOpen)->Unit(benchmark::kMillisecond);

// --- the dialect translation

struct Statement {
  const char* name;
  std::string mysql;
  std::string sqlite;  // what the translation must give
};

const std::vector<Statement>& Typical() {
  static const std::vector<Statement> s = {
      {"select",
       "SELECT codigo, nombre, IF(activo, 'Si', 'No') AS estado FROM clientes WHERE codigo = "
       "'C-17' AND saldo > 100 AND !borrado",
       "SELECT codigo, nombre, iif(activo, 'Si', 'No') AS estado FROM clientes WHERE codigo = "
       "'C-17' AND saldo > 100 AND (NOT borrado)"},
      {"insert",
       "INSERT INTO facturas (numero, cliente, fecha, total, nota) VALUES (1001, 'C-17', "
       "'2024-03-05', 1234.50, \"it\\'s paid\")",
       "INSERT INTO facturas (numero, cliente, fecha, total, nota) VALUES (1001, 'C-17', "
       "'2024-03-05', 1234.50, 'it''s paid')"},
      {"update",
       "UPDATE clientes SET nombre = 'Banco Sur', saldo = saldo + 10.5 WHERE codigo = 'C-17' && "
       "activo <=> 1",
       "UPDATE clientes SET nombre = 'Banco Sur', saldo = saldo + 10.5 WHERE codigo = 'C-17'  AND  "
       "activo  IS  1"},
  };
  return s;
}

// A connection whose tables the typical statements run on (a few hundred customers, found by
// their key: the statements are as cheap for SQLite as a form's statements get).
sqlite3* DialectDb() {
  static lum::ConnectionPtr cn = [] {
    lum::ConnectionPtr c = lum::Connection::Open("sqlite::memory:");
    c->Execute(
        "CREATE TABLE clientes (codigo VARCHAR(10) PRIMARY KEY, nombre VARCHAR(40), activo BOOLEAN, saldo "
        "DOUBLE, borrado BOOLEAN)");
    c->Execute(
        "CREATE TABLE facturas (numero INTEGER, cliente VARCHAR(10), fecha DATE, total "
        "DECIMAL(12,2), nota TEXT)");
    c->Execute("CREATE TABLE filas (id INTEGER, nombre VARCHAR(40), importe DOUBLE)");
    c->Execute("BEGIN");
    for (int i = 0; i < 300; ++i)
      c->Execute("INSERT INTO clientes VALUES ('C-" + std::to_string(i) + "', '" +
                 (i % 3 ? "Banco " : "Tienda ") + std::to_string(i) + "', " +
                 std::to_string(i % 2) + ", " + std::to_string(i * 7) + ", 0)");
    c->Execute("COMMIT");
    return c;
  }();
  return std::static_pointer_cast<lum::sqlite::SqliteConnection>(cn)->Handle();
}

void BM_TranslateTypical(benchmark::State& state) {
  const Statement& st = Typical()[size_t(state.range(0))];
  state.SetLabel(st.name);
  for (auto _ : state) {
    lum::sqlite::Translation t = lum::sqlite::TranslateMysql(st.mysql);
    if (t.Sql != st.sqlite) state.SkipWithError(("wrong translation: " + t.Sql).c_str());
    benchmark::DoNotOptimize(t.Sql.data());
  }
}
BENCHMARK(BM_TranslateTypical)->DenseRange(0, 2);

// Prepares and steps `sql` to its end; the rows it gave (and the changes it made, for others).
int PrepareAndStep(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &st, nullptr) != SQLITE_OK) return -1;
  int rows = 0, rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) ++rows;
  const bool query = sqlite3_column_count(st) != 0;
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return -1;
  return query ? rows : sqlite3_changes(db);
}

// The floor: SQLite preparing and stepping the translated text (inside a transaction that is
// rolled back, so the tables stay as they were).
void BM_SqlitePrepareStepTypical(benchmark::State& state) {
  const Statement& st = Typical()[size_t(state.range(0))];
  state.SetLabel(st.name);
  sqlite3* db = DialectDb();
  const int expected[] = {1, 1, 1};
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (auto _ : state) {
    if (PrepareAndStep(db, st.sqlite) != expected[state.range(0)])
      state.SkipWithError(sqlite3_errmsg(db));
  }
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}
BENCHMARK(BM_SqlitePrepareStepTypical)->DenseRange(0, 2);

std::string InsertRows(int rows) {
  std::string sql = "INSERT INTO filas (id, nombre, importe) VALUES ";
  for (int i = 0; i < rows; ++i) {
    if (i) sql += ", ";
    sql += "(" + std::to_string(i) + ", \"Fila n\\'" + std::to_string(i) + "\", " +
           std::to_string(i) + ".25)";
  }
  return sql;
}

void BM_TranslateInsertRows(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const std::string sql = InsertRows(rows);
  for (auto _ : state) {
    lum::sqlite::Translation t = lum::sqlite::TranslateMysql(sql);
    // Each double-quoted text with its escaped quote becomes 'Fila n''i', just as long.
    const std::string last =
        "'Fila n''" + std::to_string(rows - 1) + "', " + std::to_string(rows - 1) + ".25)";
    if (t.Sql.size() != sql.size() || !t.Sql.ends_with(last))
      state.SkipWithError("wrong translation");
  }
  state.SetBytesProcessed(state.iterations() * int64_t(sql.size()));
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_TranslateInsertRows)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);

void BM_SqlitePrepareStepInsertRows(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const std::string sql = lum::sqlite::TranslateMysql(InsertRows(rows)).Sql;
  sqlite3* db = DialectDb();
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (auto _ : state) {
    if (PrepareAndStep(db, sql) != rows) state.SkipWithError(sqlite3_errmsg(db));
  }
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  state.SetBytesProcessed(state.iterations() * int64_t(sql.size()));
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_SqlitePrepareStepInsertRows)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
