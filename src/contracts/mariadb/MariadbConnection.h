#pragma once
// The server backend: MariaDB or MySQL through MariaDB Connector/C, on a utf8mb4 connection with
// backslash escapes on (the literal writer relies on them). Results are read row by row from the
// server and handed to the sink with the same column types as the SQLite backend gives.
#include <memory>

#include "contracts/connection_url.h"
#include "lumapp/contracts/Connection.h"

typedef struct st_mysql MYSQL;

namespace lum::mariadb {

class MariadbConnection : public Connection {
 public:
  // Fails with lum::err::ProviderError and the client's message for an unreachable server or a
  // refused login; the password is never part of it.
  explicit MariadbConnection(const db::ConnectionUrl& url);
  ~MariadbConnection() override;

  void Query(std::string_view sql, RowSink& sink) override;
  int64_t Execute(std::string_view sql) override;
  std::string_view Backend() const override { return "mariadb"; }
  bool IsOpen() const override { return mysql_ != nullptr; }
  void Close() override;

 private:
  [[noreturn]] void Fail();
  MYSQL* mysql_ = nullptr;
  unsigned mbMaxLen_ = 4;  // bytes per character of the connection's character set
};

}  // namespace lum::mariadb
