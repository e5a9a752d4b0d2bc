// Transactions and locks between two users of one database, on SQLite (a file both connections
// open) and on the server: a transaction is never begun inside the host's own, and a lock another
// user holds is waited for as long as the URL says, then reported as "in use", with nothing done.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/contracts/Connection.h"
#include "lumapp/contracts/Recordset.h"
#include "lumapp/contracts/companions/cEntornoDatos.h"
#include "support/BackendTest.h"
#include "support/Failures.h"
#include "support/IgnoredRows.h"

namespace lum {
namespace {

using Clock = std::chrono::steady_clock;
using test::FailureOf;

class Transactions : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (Backend() == "sqlite") {
      // Two users need one database: a file instead of the in-memory one.
      std::string tmpl = (std::filesystem::temp_directory_path() / "lum_tx.XXXXXX").string();
      ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
      dir_ = tmpl;
      cn = Connection::Open("sqlite:" + (dir_ / "shared.db").string() + "?mode=rwc");
    }
    cn->Execute("CREATE TABLE lum_tx (id INT PRIMARY KEY, v VARCHAR(10))");
    cn->Execute("INSERT INTO lum_tx VALUES (1, 'a')");
  }
  void TearDown() override {
    cn.reset();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // Another connection to the same database, with URL options.
  ConnectionPtr Other(const std::string& options) const {
    if (Backend() == "sqlite")
      return Connection::Open("sqlite:" + (dir_ / "shared.db").string() + "?" + options);
    const std::string url = std::getenv("LUM_TEST_MARIADB");
    return Connection::Open(url + (url.find('?') == std::string::npos ? "?" : "&") + options);
  }
  // The options that make a lock wait short: 300 ms on SQLite, 1 s (the least) on the server.
  std::string ShortWait() const {
    return Backend() == "sqlite" ? "busy_timeout=300" : "lock_wait_timeout=1";
  }
  double ShortWaitSeconds() const { return Backend() == "sqlite" ? 0.3 : 1.0; }

  // What another connection sees: the committed rows only.
  std::string Rows() const {
    Recordset rs;
    rs.Open("SELECT id, v FROM lum_tx ORDER BY id", Other(""));
    std::string out;
    for (; !rs.Eof(); rs.MoveNext())
      out += ToText(rs.Value("id")) + "=" + ToText(rs.Value("v")) + " ";
    return out;
  }

  std::filesystem::path dir_;
};

TEST_P(Transactions, ATransactionBegunInsideTheHostsOwnIsRefusedAndLeavesItUntouched) {
  cEntornoDatos ed(cn);
  Collection<std::string> script;
  script.Add("INSERT INTO lum_tx VALUES (3, 'data env')");

  // The host's transaction, rolled back in the end: nothing of either may stay.
  cn->Execute("START TRANSACTION");
  cn->Execute("INSERT INTO lum_tx VALUES (2, 'host')");
  EXPECT_EQ(FailureOf([&] { ed.EjecutarTransaccion(script); }), err::OperationNotAllowed);
  for (const char* begin :
       {"START TRANSACTION", "begin", "BEGIN WORK", "/* again */ START TRANSACTION"}) {
    SCOPED_TRACE(begin);
    EXPECT_EQ(FailureOf([&] { cn->Execute(begin); }), err::OperationNotAllowed);
  }
  EXPECT_EQ(Rows(), "1=a ");  // nothing committed by the refused ones
  EXPECT_TRUE(cn->InTransaction());
  cn->Execute("ROLLBACK");
  EXPECT_FALSE(cn->InTransaction());
  EXPECT_EQ(Rows(), "1=a ");

  // The same, committed by the host: its row only.
  cn->Execute("START TRANSACTION");
  cn->Execute("INSERT INTO lum_tx VALUES (2, 'host')");
  EXPECT_EQ(FailureOf([&] { ed.EnTransaccion([&] { cn->Execute("DELETE FROM lum_tx"); }); }),
            err::OperationNotAllowed);
  cn->Execute("COMMIT");
  EXPECT_EQ(Rows(), "1=a 2=host ");

  // With no transaction open, the data environment's runs as ever.
  EXPECT_EQ(ed.EjecutarTransaccion(script), 1);
  EXPECT_FALSE(cn->InTransaction());
  EXPECT_EQ(Rows(), "1=a 2=host 3=data env ");
}

TEST_P(Transactions, ALockHeldByAnotherUserIsWaitedForThenReportedAsInUse) {
  // The host changes the row and keeps its transaction open.
  cn->Execute("START TRANSACTION");
  cn->Execute("UPDATE lum_tx SET v = 'host' WHERE id = 1");

  cEntornoDatos other(Other(ShortWait()));
  Collection<std::string> script;
  script.Add("UPDATE lum_tx SET v = 'other' WHERE id = 1");
  const Clock::time_point start = Clock::now();
  try {
    other.EjecutarTransaccion(script);
    ADD_FAILURE() << "saved over a lock another user holds";
  } catch (const Failure& f) {
    EXPECT_EQ(f.Number(), err::InUse) << f.Description();
    EXPECT_NE(f.Description().find("in use by another user"), std::string::npos) << f.Description();
  }
  const double waited = std::chrono::duration<double>(Clock::now() - start).count();
  // As long as the URL says, not the default wait (5 s on SQLite, 50 s on the server).
  EXPECT_GE(waited, ShortWaitSeconds() * 0.9);
  EXPECT_LT(waited, ShortWaitSeconds() + 3);
  EXPECT_FALSE(other.Conexion()->InTransaction());

  // The lock comes free: the same save, tried again, goes through.
  cn->Execute("ROLLBACK");
  EXPECT_EQ(other.EjecutarTransaccion(script), 1);
  EXPECT_EQ(Rows(), "1=other ");
}

// On SQLite a reader's open transaction keeps a writer from committing; the commit that cannot
// take its lock leaves nothing saved and its transaction ended. (A server's readers never block
// a commit.)
TEST_P(Transactions, ACommitThatCannotTakeItsLockSavesNothing) {
  if (Backend() != "sqlite") GTEST_SKIP() << "readers never block a commit on the server";
  ConnectionPtr reader = Other("");
  reader->Execute("START TRANSACTION");
  Recordset seen;
  seen.Open("SELECT v FROM lum_tx", reader);

  cEntornoDatos writer(Other(ShortWait()));
  Collection<std::string> script;
  script.Add("INSERT INTO lum_tx VALUES (2, 'new')");
  EXPECT_EQ(FailureOf([&] { writer.EjecutarTransaccion(script); }), err::InUse);
  EXPECT_FALSE(writer.Conexion()->InTransaction());
  reader->Execute("COMMIT");
  EXPECT_EQ(Rows(), "1=a ");
  EXPECT_EQ(writer.EjecutarTransaccion(script), 1);
  EXPECT_EQ(Rows(), "1=a 2=new ");
}

// A read that ended, whole or broken off by its reader, holds no lock: another user commits
// without waiting, and the same read asked again gives every row.
TEST_P(Transactions, AReadThatEndedHoldsNoLock) {
  cn->Execute("INSERT INTO lum_tx VALUES (2, 'b'), (3, 'c')");
  // Stops reading at the first row, as a recordset does when a value does not fit.
  struct StopAtFirstRow : test::IgnoredRows {
    void BeginRow() override { throw Failure(err::TypeMismatch, "stop"); }
  };
  const std::string read = "SELECT id, v FROM lum_tx WHERE v <> 'z' ORDER BY id";
  ConnectionPtr reader = Other("");
  cEntornoDatos writer(Other(ShortWait()));
  Collection<std::string> script;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    StopAtFirstRow stop;
    EXPECT_EQ(FailureOf([&] { reader->Query(read, stop); }), err::TypeMismatch);
    script.Clear();
    script.Add("UPDATE lum_tx SET v = '" + std::string(round ? "y" : "x") + "' WHERE id = 1");
    EXPECT_EQ(writer.EjecutarTransaccion(script), 1);
    Recordset whole;
    whole.Open(read, reader);
    EXPECT_EQ(whole.RecordCount(), 3);
    EXPECT_EQ(writer.EjecutarTransaccion(script), 1);
  }
  EXPECT_FALSE(reader->InTransaction());
  EXPECT_EQ(Rows(), "1=y 2=b 3=c ");
}

LUM_BACKEND_SUITE(Transactions);

}  // namespace
}  // namespace lum
