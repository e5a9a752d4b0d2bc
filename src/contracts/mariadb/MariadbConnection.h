#pragma once
// The server backend: MariaDB or MySQL through MariaDB Connector/C, on a utf8mb4 connection with
// backslash escapes on (the literal writer relies on them). Results are read row by row from the
// server and handed to the sink with the same column types as the SQLite backend gives.
//
// The link to the server: the connection keeps its URL and opens a new link for the next
// statement after the old one was lost (the server restarted, the session was killed), outside
// a transaction only (see Connection.h). A link the server closed while the connection was idle
// is noticed before a statement is sent, so that statement runs on the new link; one lost while
// a statement runs fails that statement.
#include <memory>

#include "contracts/connection_url.h"
#include "contracts/sql/mysql_tokens.h"
#include "lumapp/contracts/Connection.h"

typedef struct st_mysql MYSQL;

namespace lum::mariadb {

class MariadbConnection : public Connection {
 public:
  // Fails with lum::err::ProviderError and the client's message for an unreachable server or a
  // refused login; the password is never part of it.
  explicit MariadbConnection(db::ConnectionUrl url);
  ~MariadbConnection() override;

  void Query(std::string_view sql, RowSink& sink) override;
  int64_t Execute(std::string_view sql) override;
  std::string_view Backend() const override { return "mariadb"; }
  bool IsOpen() const override { return mysql_ != nullptr || lost_; }
  bool InTransaction() const override;
  void Close() override;

 private:
  // Opens a link from url_; fails with the client's message.
  void Connect();
  // Before a statement of `kind` is sent: a link the server closed is let go, a lost one
  // reopened outside a transaction, a nested begin refused. False when the statement has nothing
  // left to do (ending a transaction that the lost link already ended).
  bool Ready(db::StatementKind kind);
  // Whether the server closed the link (or said something unasked) since the last statement.
  bool ClosedByServer() const;
  void LetGo(bool inTransaction);
  // Whether a statement sent now runs inside a transaction (one is open, or autocommit is off).
  bool Transactional() const;
  // The failure of the statement just sent, by what it was and whether it ran in a transaction.
  [[noreturn]] void Fail(db::StatementKind kind, bool transactional);

  db::ConnectionUrl url_;
  MYSQL* mysql_ = nullptr;
  bool lost_ = false;  // the link is gone (its handle closed at the next statement); a new one
                       // is opened when allowed
  bool lostInTransaction_ = false;  // ...inside a transaction, which only ROLLBACK/COMMIT end
  unsigned mbMaxLen_ = 4;  // bytes per character of the connection's character set
};

}  // namespace lum::mariadb
