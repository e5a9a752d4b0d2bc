// The statements of a 200-field record writing 3 tables, every field changed: GenerarScript
// against a floor that renders the same statements by hand from the values as they were typed
// (texts quoted and escaped, numbers in their regional form turned into SQL's, dates, times and
// Booleans written out), both checked against the expected statements on every iteration.
// And the save of such a record (three UPDATEs of 67 columns in one transaction) through
// cEntornoDatos::EjecutarTransaccion, against the same save with plain sqlite3 (each statement
// prepared on every save, and prepared once with its values bound) in memory and on a file, and
// on the MariaDB server of LUM_TEST_MARIADB against Connector/C (the same statements as text, and
// prepared once with their values bound); the server cases skip without it.
#include <benchmark/benchmark.h>
#include <mysql.h>
#include <sqlite3.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lumapp/base/Regional.h"
#include "lumapp/base/Text.h"
#include "lumapp/contracts/Connection.h"
#include "lumapp/contracts/Recordset.h"
#include "lumapp/contracts/companions/cEntornoDatos.h"
#include "lumapp/sections/cSeccion.h"

namespace {

// Builds a section of 200 fields spread over three tables, asks it for its SQL script and compares
// the time with joining ready-made strings. Tecleado() supplies the typed values for both sides:
// Seccion() puts them into the fields, while Literal() and Renderizadas() turn them into the
// pieces that Floor() joins. Igual() requires the two scripts to be identical before either is
// timed. The second pair of benchmarks takes the UPDATE script from Base and runs it through
// cEntornoDatos or directly on the connection.
constexpr int kFields = 200;
constexpr int kTables = 3;
const char* const kTipos[] = {"TEXTO", "NUMERO", "FECHA", "LOGICO", "HORA", "TEXTOML"};

// SQLite configured once before main, the same way for the library and the floors whichever case
// runs first: without memory statistics, as the library's first connection configures it.
const bool kSqliteConfigured = [] {
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  return sqlite3_initialize() == SQLITE_OK;
}();

// Field i belongs to table i % 3, so fields 0, 3, 6 and so on share tabla0; Renderizadas() and
// Base rely on the same split.
std::string Tabla(int i) { return "tabla" + std::to_string(i % kTables); }

// What the user typed into field i, and its literal.
lum::Variant Tecleado(int i) {
  switch (i % 6) {
    case 0:
      return lum::Variant("Cliente O'Neil número " + std::to_string(i));
    case 1:
      return lum::Variant(std::to_string(i) + ".234,5");
    case 2:
      return lum::Variant(lum::Date::FromParts(2024, 2, 1 + i % 28));
    case 3:
      return lum::Variant(i % 2 == 0);
    case 4:
      return lum::Variant(lum::Date::FromParts(1899, 12, 30, i % 24, i % 60, 7));
    default:
      return lum::Variant("línea uno\\ y dos " + std::to_string(i));
  }
}
// Fields 0, 1 and 2 are the keys of the three tables; every field is changed.
std::shared_ptr<lum::cSeccion> Seccion(bool nuevo) {
  auto s = std::make_shared<lum::cSeccion>();
  s->Campos()->IdForm("B");
  const std::string sep = lum::Utf8(lum::kNot);
  const std::string nombres =
      "NOMCAMPO" + sep + "TIPO" + sep + "TABLA" + sep + "CAMPO" + sep + "ORIGEN";
  for (int i = 0; i < kFields; ++i) {
    const std::string n = std::to_string(i);
    const bool llave = i < kTables;
    s->Campos()->AddCampoRes("C" + n + sep + (llave ? "NUMERO" : kTipos[i % 6]) + sep + Tabla(i) +
                                 sep + "col" + n + sep + (llave ? "LLAVE" : ""),
                             nombres);
  }
  std::string t;
  for (int k = 0; k < kTables; ++k) {
    t = Tabla(k);
    if (nuevo) {
      s->NuevoRegistro(t);
    } else {
      for (int i = 0; i < kTables; ++i) s->Campos()->Item(i + 1)->ValorActual(lum::Variant(1.0));
      s->EditarRegistro(t);
    }
  }
  for (int i = nuevo ? 0 : kTables; i < kFields; ++i) {
    const lum::Variant v = i < kTables ? lum::Variant(1.0) : Tecleado(i);
    s->Campos()->Item(i + 1)->ValorActual(v);
  }
  return s;
}

// ---- the statements, by hand ------------------------------------------------------------------

// What the user typed into field i, as plain values (the same as Tecleado).
struct Typed {
  int kind;          // i % 6: text, number, date, Boolean, time, text
  std::string text;  // texts, and numbers in their regional form
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  bool b = false;
};
Typed TypedByHand(int i) {
  Typed t{i % 6, ""};
  switch (t.kind) {
    case 0:
      t.text = "Cliente O'Neil número " + std::to_string(i);
      break;
    case 1:
      t.text = std::to_string(i) + ".234,5";
      break;
    case 2:
      t.y = 2024, t.mo = 2, t.d = 1 + i % 28;
      break;
    case 3:
      t.b = i % 2 == 0;
      break;
    case 4:
      t.h = i % 24, t.mi = i % 60, t.sec = 7;
      break;
    default:
      t.text = "línea uno\\ y dos " + std::to_string(i);
      break;
  }
  return t;
}

// A record's fields as a plain program holds them: per table the statement's head, the columns
// and the typed values in order, the key's value and its column.
struct Record {
  std::vector<std::string> heads;  // "INSERT INTO t (" or "UPDATE t SET "
  std::vector<std::vector<std::string>> columns;
  std::vector<std::vector<Typed>> values;
  std::vector<std::string> tails;  // " WHERE colK = 1" of an UPDATE
};

Record RecordByHand(bool nuevo) {
  Record r;
  for (int k = 0; k < kTables; ++k) {
    r.heads.push_back(nuevo ? "INSERT INTO " + Tabla(k) + " (" : "UPDATE " + Tabla(k) + " SET ");
    r.columns.emplace_back();
    r.values.emplace_back();
    r.tails.push_back(" WHERE col" + std::to_string(k) + " = 1");
  }
  for (int i = nuevo ? 0 : kTables; i < kFields; ++i) {
    r.columns[size_t(i % kTables)].push_back("col" + std::to_string(i));
    // The keys hold the number 1.
    r.values[size_t(i % kTables)].push_back(i < kTables ? Typed{1, "1"} : TypedByHand(i));
  }
  return r;
}

char* TwoDigits(char* p, int v) {
  p[0] = char('0' + v / 10);
  p[1] = char('0' + v % 10);
  return p + 2;
}

// The literal of one typed value in the MySQL dialect.
void AppendLiteral(std::string& out, const Typed& t) {
  char buf[24];
  char* p = buf;
  switch (t.kind) {
    case 1: {
      // The last separator is the decimal point; the others group thousands.
      const size_t point = t.text.find_last_of(".,");
      size_t from = 0;
      for (size_t j = 0; j < t.text.size(); ++j) {
        const char c = t.text[j];
        if (c != '.' && c != ',') continue;
        out.append(t.text, from, j - from);
        if (j == point) out += '.';
        from = j + 1;
      }
      out.append(t.text, from, std::string::npos);
      return;
    }
    case 2:
      *p++ = '\'';
      p = TwoDigits(TwoDigits(p, t.y / 100), t.y % 100);
      *p++ = '-';
      p = TwoDigits(p, t.mo);
      *p++ = '-';
      p = TwoDigits(p, t.d);
      *p++ = '\'';
      out.append(buf, size_t(p - buf));
      return;
    case 3:
      out += t.b ? '1' : '0';
      return;
    case 4:
      *p++ = '\'';
      p = TwoDigits(p, t.h);
      *p++ = ':';
      p = TwoDigits(p, t.mi);
      *p++ = ':';
      p = TwoDigits(p, t.sec);
      *p++ = '\'';
      out.append(buf, size_t(p - buf));
      return;
    default: {
      // Runs without a quote, a backslash or a NUL are copied whole.
      out += '\'';
      const char* q = t.text.data();
      const char* const end = q + t.text.size();
      const char* run = q;
      for (; q < end; ++q) {
        const char c = *q;
        if (c != '\'' && c != '\\' && c != '\0') continue;
        out.append(run, size_t(q - run));
        out += c == '\'' ? "''" : c == '\\' ? "\\\\" : "\\0";
        run = q + 1;
      }
      out.append(run, size_t(end - run));
      out += '\'';
      return;
    }
  }
}

// The floor: the statements rendered by hand, one string each (`room`: the size each is known to
// need, reserved at once).
std::vector<std::string> StatementsByHand(const Record& r, bool nuevo,
                                          const std::vector<size_t>& room = {}) {
  std::vector<std::string> out;
  out.reserve(r.heads.size());
  for (size_t k = 0; k < r.heads.size(); ++k) {
    std::string sql;
    if (k < room.size()) sql.reserve(room[k]);
    sql += r.heads[k];
    const auto& cols = r.columns[k];
    const auto& vals = r.values[k];
    if (nuevo) {
      for (size_t j = 0; j < cols.size(); ++j) {
        if (j) sql += ", ";
        sql += cols[j];
      }
      sql += ") VALUES (";
      for (size_t j = 0; j < vals.size(); ++j) {
        if (j) sql += ", ";
        AppendLiteral(sql, vals[j]);
      }
      sql += ");";
    } else {
      for (size_t j = 0; j < cols.size(); ++j) {
        if (j) sql += ", ";
        sql += cols[j];
        sql += " = ";
        AppendLiteral(sql, vals[j]);
      }
      sql += r.tails[k];
    }
    out.push_back(std::move(sql));
  }
  return out;
}

bool Igual(const lum::Collection<std::string>& script, const std::vector<std::string>& expected) {
  if (script.Count() != int32_t(expected.size())) return false;
  for (size_t k = 0; k < expected.size(); ++k)
    if (script.Item(int32_t(k + 1)) != expected[k]) return false;
  return true;
}

void BM_GenerarScript(benchmark::State& state) {
  lum::Regional::Current() = lum::Regional{};
  const bool nuevo = state.range(0) == 1;
  auto s = Seccion(nuevo);
  const std::vector<std::string> expected = StatementsByHand(RecordByHand(nuevo), nuevo);
  for (auto _ : state) {
    auto script = s->GenerarScript();
    if (!Igual(*script, expected)) {
      state.SkipWithError("GenerarScript differs from the statements written by hand");
      break;
    }
  }
  state.SetLabel(nuevo ? "INSERT" : "UPDATE");
}
BENCHMARK(BM_GenerarScript)->Arg(1)->Arg(0);

void BM_GenerarScript_Floor(benchmark::State& state) {
  const bool nuevo = state.range(0) == 1;
  const Record r = RecordByHand(nuevo);
  const std::vector<std::string> expected = StatementsByHand(r, nuevo);
  {
    // The floor writes what the library writes.
    lum::Regional::Current() = lum::Regional{};
    if (!Igual(*Seccion(nuevo)->GenerarScript(), expected))
      state.SkipWithError("the statements written by hand differ from GenerarScript's");
  }
  std::vector<size_t> room;
  for (const std::string& sql : expected) room.push_back(sql.size());
  for (auto _ : state) {
    const std::vector<std::string> out = StatementsByHand(r, nuevo, room);
    if (out != expected) {
      state.SkipWithError("the floor's statements changed");
      break;
    }
  }
  state.SetLabel(nuevo ? "INSERT" : "UPDATE");
}
BENCHMARK(BM_GenerarScript_Floor)->Arg(1)->Arg(0);

// ---- the save ---------------------------------------------------------------------------------

// The three tables, with the row each UPDATE changes.
std::vector<std::string> TableStatements() {
  std::vector<std::string> out;
  for (int k = 0; k < kTables; ++k) {
    std::string ddl = "CREATE TABLE " + Tabla(k) + " (";
    for (int i = k; i < kFields; i += kTables)
      ddl += (i == k ? "" : ", ") + ("col" + std::to_string(i)) + (i == k ? " INT" : " TEXT");
    out.push_back(ddl + ")");
    out.push_back("INSERT INTO " + Tabla(k) + " (col" + std::to_string(k) + ") VALUES (1)");
  }
  return out;
}

// A file of its own below the temporary folder, removed at exit.
std::string TemporaryFile(const char* name) {
  static const std::filesystem::path dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "sql_bench.XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    return std::filesystem::path(tmpl);
  }();
  static const struct Cleanup {
    ~Cleanup() {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  } cleanup;
  std::filesystem::remove(dir / name);
  return (dir / name).string();
}

// The UPDATEs of the edited record (GenerarScript's).
const lum::Collection<std::string>& SaveScript() {
  static const auto script = [] {
    lum::Regional::Current() = lum::Regional{};
    return Seccion(false)->GenerarScript();
  }();
  return *script;
}

// The text col5 holds after a save (field 5 is a text with a backslash).
const char* const kCol5 = "línea uno\\ y dos 5";

bool Saved(const lum::ConnectionPtr& cn) {
  lum::Recordset rs;
  rs.Open("SELECT col5 FROM tabla2 WHERE col2 = 1", cn);
  return rs.RecordCount() == 1 && rs.Value("col5").Text() == kCol5;
}

void SaveWithLibrary(benchmark::State& state, const std::string& url, bool server) {
  lum::ConnectionPtr cn = lum::Connection::Open(url);
  if (server)
    for (int k = 0; k < kTables; ++k) cn->Execute("DROP TABLE IF EXISTS " + Tabla(k));
  for (const std::string& sql : TableStatements()) cn->Execute(sql);
  const lum::Collection<std::string>& script = SaveScript();
  lum::cEntornoDatos entorno(cn);
  for (auto _ : state) {
    if (entorno.EjecutarTransaccion(script) != kTables) {
      state.SkipWithError("rows changed");
      break;
    }
  }
  if (!Saved(cn)) state.SkipWithError("the values were not saved");
}

void BM_EjecutarTransaccion(benchmark::State& state) {
  const bool file = state.range(0) == 1;
  SaveWithLibrary(
      state,
      file ? "sqlite:" + TemporaryFile("library.db") + "?mode=rwc" : "sqlite::memory:", false);
  state.SetLabel(file ? "SQLite file" : "SQLite memory");
}
BENCHMARK(BM_EjecutarTransaccion)->ArgName("file")->Arg(0)->Arg(1);

// The edited record's values as a plain program binds them to its statements.
struct Bound {
  std::vector<std::string> sql;                 // per table: "UPDATE t SET a = ?, ... WHERE k = ?"
  std::vector<std::vector<std::string>> texts;  // per table: each value's text (the key last)
};

Bound BoundByHand() {
  const Record r = RecordByHand(false);
  Bound b;
  for (size_t k = 0; k < r.heads.size(); ++k) {
    std::string sql = r.heads[k];
    std::vector<std::string> texts;
    for (size_t j = 0; j < r.columns[k].size(); ++j) {
      sql += (j ? ", " : "") + r.columns[k][j] + " = ?";
      // The text a value has in its TEXT column: its literal without the quotes and escapes.
      const Typed& t = r.values[k][j];
      std::string lit;
      AppendLiteral(lit, t);
      if (t.kind == 0 || t.kind == 5)
        lit = t.text;
      else if (lit.front() == '\'')
        lit = lit.substr(1, lit.size() - 2);
      texts.push_back(lit);
    }
    b.sql.push_back(sql + " WHERE col" + std::to_string(k) + " = ?");
    texts.push_back("1");
    b.texts.push_back(std::move(texts));
  }
  return b;
}

// The statements of the save in SQLite's own dialect, as a plain SQLite program writes them:
// only quotes are doubled in a text literal.
std::vector<std::string> SqliteStatementsByHand() {
  const Bound b = BoundByHand();
  std::vector<std::string> out;
  for (size_t k = 0; k < b.sql.size(); ++k) {
    std::string sql;
    size_t v = 0;
    for (const char c : b.sql[k]) {
      if (c != '?') {
        sql += c;
        continue;
      }
      sql += '\'';
      for (const char t : b.texts[k][v++]) sql += t == '\'' ? std::string("''") : std::string(1, t);
      sql += '\'';
    }
    out.push_back(std::move(sql));
  }
  return out;
}

bool SavedSqlite(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT col5 FROM tabla2 WHERE col2 = 1", -1, &st, nullptr);
  const bool ok =
      sqlite3_step(st) == SQLITE_ROW &&
      std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == kCol5;
  sqlite3_finalize(st);
  return ok;
}

// The floors on plain sqlite3: range(0) file or memory; range(1) 0 prepares each statement on
// every save (as the library must, given statements as text), 1 prepares them once and binds
// the values on every save.
void BM_Save_Sqlite(benchmark::State& state) {
  const bool file = state.range(0) == 1;
  const bool reused = state.range(1) == 1;
  sqlite3* db = nullptr;
  const std::string path = file ? TemporaryFile(reused ? "reused.db" : "prepared.db") : ":memory:";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    state.SkipWithError("cannot open the database");
    return;
  }
  for (const std::string& sql : TableStatements())
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  const std::vector<std::string> statements = SqliteStatementsByHand();
  const Bound bound = BoundByHand();
  std::vector<sqlite3_stmt*> prepared;
  sqlite3_stmt *begin = nullptr, *commit = nullptr;
  if (reused) {
    sqlite3_prepare_v2(db, "BEGIN", -1, &begin, nullptr);
    sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr);
    for (const std::string& sql : bound.sql) {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
      prepared.push_back(st);
    }
  }
  for (auto _ : state) {
    int changed = 0;
    if (reused) {
      sqlite3_step(begin);
      sqlite3_reset(begin);
      for (size_t k = 0; k < prepared.size(); ++k) {
        sqlite3_stmt* st = prepared[k];
        const auto& texts = bound.texts[k];
        for (size_t v = 0; v < texts.size(); ++v)
          sqlite3_bind_text(st, int(v + 1), texts[v].data(), int(texts[v].size()), SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_DONE) changed += sqlite3_changes(db);
        sqlite3_reset(st);
      }
      sqlite3_step(commit);
      sqlite3_reset(commit);
    } else {
      sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
      for (const std::string& sql : statements) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &st, nullptr);
        if (sqlite3_step(st) == SQLITE_DONE) changed += sqlite3_changes(db);
        sqlite3_finalize(st);
      }
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    if (changed != kTables) {
      state.SkipWithError("rows changed");
      break;
    }
  }
  if (!SavedSqlite(db)) state.SkipWithError("the values were not saved");
  for (sqlite3_stmt* st : prepared) sqlite3_finalize(st);
  sqlite3_finalize(begin);
  sqlite3_finalize(commit);
  sqlite3_close(db);
  state.SetLabel(std::string(file ? "SQLite file" : "SQLite memory") +
                 (reused ? ", prepared once" : ", prepared per save"));
}
BENCHMARK(BM_Save_Sqlite)->ArgNames({"file", "reused"})->ArgsProduct({{0, 1}, {0, 1}});

// ---- the save on MariaDB ----------------------------------------------------------------------

const char* MariadbUrl() {
  const char* url = std::getenv("LUM_TEST_MARIADB");
  return url && *url ? url : nullptr;
}

void BM_EjecutarTransaccion_Mariadb(benchmark::State& state) {
  if (!MariadbUrl()) {
    state.SkipWithError("LUM_TEST_MARIADB is not set: no MariaDB server to measure");
    return;
  }
  SaveWithLibrary(state, MariadbUrl(), true);
  state.SetLabel("MariaDB");
}
BENCHMARK(BM_EjecutarTransaccion_Mariadb);

// The parts of a mariadb://user:password@host:port/database URL (the password may also come from
// LUM_DB_PASSWORD).
struct ServerAddress {
  std::string user, password, host, database;
  unsigned port = 0;
};

std::optional<ServerAddress> ParseServerUrl(std::string url) {
  const std::string scheme = "mariadb://";
  if (url.rfind(scheme, 0) != 0) return std::nullopt;
  url = url.substr(scheme.size());
  ServerAddress a;
  const size_t at = url.rfind('@');
  if (at != std::string::npos) {
    const std::string who = url.substr(0, at);
    url = url.substr(at + 1);
    const size_t colon = who.find(':');
    a.user = who.substr(0, colon);
    if (colon != std::string::npos) a.password = who.substr(colon + 1);
  }
  if (a.password.empty())
    if (const char* p = std::getenv("LUM_DB_PASSWORD")) a.password = p;
  const size_t slash = url.find('/');
  std::string hostPort = url.substr(0, slash);
  if (slash != std::string::npos)
    a.database = url.substr(slash + 1, url.find('?', slash) - slash - 1);
  const size_t colon = hostPort.rfind(':');
  if (colon != std::string::npos) {
    a.port = static_cast<unsigned>(std::stoul(hostPort.substr(colon + 1)));
    hostPort.resize(colon);
  }
  a.host = hostPort;
  return a;
}

struct MysqlClose {
  void operator()(MYSQL* m) const { mysql_close(m); }
};
struct StatementClose {
  void operator()(MYSQL_STMT* s) const { mysql_stmt_close(s); }
};

// The floors with the plain client: range(0) 0 sends the library's statements as text, 1
// prepares them once (values as parameters) and binds the values on every save. Matched rows
// count as changed, as the library's connections count them.
void BM_Save_Mariadb(benchmark::State& state) {
  const bool reused = state.range(0) == 1;
  state.SetLabel(reused ? "MariaDB, prepared once" : "MariaDB, as text");
  if (!MariadbUrl()) {
    state.SkipWithError("LUM_TEST_MARIADB is not set: no MariaDB server to measure");
    return;
  }
  const std::optional<ServerAddress> a = ParseServerUrl(MariadbUrl());
  std::unique_ptr<MYSQL, MysqlClose> m(mysql_init(nullptr));
  mysql_optionsv(m.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
  if (!a || !mysql_real_connect(m.get(), a->host.c_str(), a->user.c_str(), a->password.c_str(),
                                a->database.c_str(), a->port, nullptr, CLIENT_FOUND_ROWS)) {
    state.SkipWithError("cannot connect to the server");
    return;
  }
  for (int k = 0; k < kTables; ++k)
    mysql_query(m.get(), ("DROP TABLE IF EXISTS " + Tabla(k)).c_str());
  for (const std::string& sql : TableStatements()) mysql_query(m.get(), sql.c_str());
  const lum::Collection<std::string>& script = SaveScript();
  const Bound bound = BoundByHand();
  std::vector<std::unique_ptr<MYSQL_STMT, StatementClose>> prepared;
  std::vector<std::vector<MYSQL_BIND>> binds;
  std::vector<std::vector<unsigned long>> lengths;
  for (size_t k = 0; reused && k < bound.sql.size(); ++k) {
    prepared.emplace_back(mysql_stmt_init(m.get()));
    MYSQL_STMT* st = prepared.back().get();
    if (mysql_stmt_prepare(st, bound.sql[k].data(), bound.sql[k].size()) != 0) {
      state.SkipWithError("cannot prepare the statements");
      return;
    }
    const auto& texts = bound.texts[k];
    binds.emplace_back(texts.size());
    lengths.emplace_back(texts.size());
    for (size_t v = 0; v < texts.size(); ++v) {
      MYSQL_BIND& b = binds.back()[v];
      std::memset(&b, 0, sizeof b);
      b.buffer_type = MYSQL_TYPE_STRING;
      b.buffer = const_cast<char*>(texts[v].data());
      b.buffer_length = texts[v].size();
      lengths.back()[v] = texts[v].size();
      b.length = &lengths.back()[v];
    }
  }
  for (auto _ : state) {
    int64_t changed = 0;
    bool failed = mysql_query(m.get(), "START TRANSACTION") != 0;
    if (reused) {
      for (size_t k = 0; k < prepared.size(); ++k) {
        MYSQL_STMT* st = prepared[k].get();
        failed = failed || mysql_stmt_bind_param(st, binds[k].data()) || mysql_stmt_execute(st);
        changed += int64_t(mysql_stmt_affected_rows(st));
      }
    } else {
      for (const std::string& sql : script) {
        failed = failed || mysql_real_query(m.get(), sql.data(), sql.size()) != 0;
        changed += int64_t(mysql_affected_rows(m.get()));
      }
    }
    failed = failed || mysql_query(m.get(), "COMMIT") != 0;
    if (failed || changed != kTables) {
      state.SkipWithError("rows changed");
      break;
    }
  }
  if (mysql_query(m.get(), "SELECT col5 FROM tabla2 WHERE col2 = 1") == 0) {
    MYSQL_RES* res = mysql_store_result(m.get());
    MYSQL_ROW row = res ? mysql_fetch_row(res) : nullptr;
    if (!row || !row[0] || std::string_view(row[0]) != kCol5)
      state.SkipWithError("the values were not saved");
    if (res) mysql_free_result(res);
  }
}
BENCHMARK(BM_Save_Mariadb)->ArgName("reused")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
