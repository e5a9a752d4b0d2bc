// The MySQL dialect, translated and run on in-memory SQLite with a small table. SQLite must take
// the translated text whole: it stops neither at a NUL nor after a first statement with more
// behind it. The statement then runs as a query and as a command; refusals are failures.
#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "contracts/sqlite/MysqlDialect.h"
#include "contracts/sqlite/SqliteConnection.h"
#include "fuzz_support.h"
#include "lumapp/base/Failure.h"

using namespace lum;

namespace {

int steps = 0;
// Ends statements that run long (recursive queries): about ten million virtual machine steps.
int Progress(void*) { return ++steps > 10000; }
// Nothing outside the in-memory database: no ATTACH (nor VACUUM INTO a file).
int Authorize(void*, int action, const char*, const char*, const char*, const char*) {
  return action == SQLITE_ATTACH ? SQLITE_DENY : SQLITE_OK;
}

std::shared_ptr<sqlite::SqliteConnection> Fresh() {
  auto cn = std::make_shared<sqlite::SqliteConnection>(":memory:");
  sqlite3* db = cn->Handle();
  sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1 << 20);
  sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
  cn->Execute(
      "CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, nombre VARCHAR(40), fecha DATE, "
      "importe DECIMAL(10,2), activo TINYINT(1))");
  cn->Execute(
      "INSERT INTO t (nombre, fecha, importe, activo) VALUES ('uno', '2024-01-05', 1.50, 1), "
      "('Ñandú', '1999-12-31', -20.25, 0), (NULL, NULL, NULL, NULL)");
  sqlite3_progress_handler(db, 1000, Progress, nullptr);
  sqlite3_set_authorizer(db, Authorize, nullptr);
  return cn;
}

// SQLite stops reading a text at a NUL, and prepares one statement of several. Every literal
// taken out as a parameter is a parameter of the compiled statement, under its own number.
void CheckTakenWhole(sqlite3* db, const sqlite::Translation& tr) {
  const std::string& sql = tr.Sql;
  sqlite3_stmt* st = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), 0, &st, &tail);
  for (size_t i = 0; rc == SQLITE_OK && st && i < tr.Literals.size(); ++i) {
    const int n = static_cast<int>(tr.Variables.size() + i + 1);
    const char* name = sqlite3_bind_parameter_name(st, n);
    if (!name || name != "?" + std::to_string(n)) {
      sqlite3_finalize(st);
      fuzz::Finding("the literal taken out as parameter " + std::to_string(n) +
                    " is no parameter of the compiled statement");
    }
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_OK || !tail) return;  // refused as a whole: nothing ran
  const size_t used = static_cast<size_t>(tail - sql.data());
  if (used >= sql.size()) return;
  const std::string rest = sql.substr(used);
  if (std::memchr(rest.data(), '\0', rest.size()))
    fuzz::Finding("SQLite stops at a NUL of the translated text after " + std::to_string(used) +
                  " bytes");
  sqlite3_stmt* next = nullptr;
  if (sqlite3_prepare_v3(db, rest.data(), static_cast<int>(rest.size()), 0, &next, nullptr) ==
          SQLITE_OK &&
      next) {
    sqlite3_finalize(next);
    fuzz::Finding("the translated text holds a second statement after " + std::to_string(used) +
                  " bytes");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  const std::string mysql(fuzz::Input(data, size));
  sqlite::Translation tr;
  try {
    tr = sqlite::TranslateMysql(mysql);
  } catch (const Failure&) {
    return 0;
  }
  auto cn = Fresh();
  steps = 0;
  CheckTakenWhole(cn->Handle(), tr);

  ConnectionPtr connection = cn;
  try {
    Recordset rs;
    rs.Open(mysql, connection);
  } catch (const Failure&) {
  }
  steps = 0;
  try {
    cn->Execute(mysql);
  } catch (const Failure&) {
  }
  return 0;
}
