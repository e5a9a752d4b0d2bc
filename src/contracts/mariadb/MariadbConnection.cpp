#include "contracts/mariadb/MariadbConnection.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>
#include <poll.h>

#include <charconv>
#include <cstdio>
#include <mutex>
#include <vector>

#include "contracts/column_types.h"
#include "lumapp/base/Failure.h"
#include "lumapp/contracts/AdoEnums.h"

namespace lum::mariadb {

namespace {

constexpr unsigned kBinaryCharset = 63;

void InitLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

struct ResultFree {
  void operator()(MYSQL_RES* r) const { mysql_free_result(r); }
};

// The types of the declarations the server's field types map to, made once: a result's columns
// are described on every query.
struct FixedTypes {
  db::ColumnType bit_1 = db::TypeFromDeclaration("BIT(1)");
  db::ColumnType blob = db::TypeFromDeclaration("BLOB");
  db::ColumnType chr = db::TypeFromDeclaration("CHAR");
  db::ColumnType date = db::TypeFromDeclaration("DATE");
  db::ColumnType datetime = db::TypeFromDeclaration("DATETIME");
  db::ColumnType dbl = db::TypeFromDeclaration("DOUBLE");
  db::ColumnType enm = db::TypeFromDeclaration("ENUM");
  db::ColumnType flt = db::TypeFromDeclaration("FLOAT");
  db::ColumnType text = db::TypeFromDeclaration("TEXT");
  db::ColumnType time = db::TypeFromDeclaration("TIME");
  db::ColumnType tinyint_1 = db::TypeFromDeclaration("TINYINT(1)");
  db::ColumnType varchar = db::TypeFromDeclaration("VARCHAR");
  db::ColumnType tinyint = db::TypeFromDeclaration("TINYINT");
  db::ColumnType tinyint_unsigned = db::TypeFromDeclaration("TINYINT UNSIGNED");
  db::ColumnType smallint = db::TypeFromDeclaration("SMALLINT");
  db::ColumnType smallint_unsigned = db::TypeFromDeclaration("SMALLINT UNSIGNED");
  db::ColumnType int_signed = db::TypeFromDeclaration("INT");
  db::ColumnType int_unsigned = db::TypeFromDeclaration("INT UNSIGNED");
  db::ColumnType bigint = db::TypeFromDeclaration("BIGINT");
  db::ColumnType bigint_unsigned = db::TypeFromDeclaration("BIGINT UNSIGNED");
};

const FixedTypes& Fixed() {
  static const FixedTypes types;
  return types;
}

db::ColumnType TypeOfField(const MYSQL_FIELD& f, unsigned mbMaxLen) {
  const FixedTypes& fixed = Fixed();
  db::ColumnType t;
  const bool isUnsigned = f.flags & UNSIGNED_FLAG;
  const bool binary = f.charsetnr == kBinaryCharset;
  auto chars = [&](unsigned long bytes) {
    const unsigned long per = binary ? 1 : (mbMaxLen ? mbMaxLen : 1);
    return static_cast<int32_t>(std::min<unsigned long>(bytes / per, 0x7fffffff));
  };
  switch (f.type) {
    case MYSQL_TYPE_TINY:
      if (f.length == 1) return fixed.tinyint_1;
      return isUnsigned ? fixed.tinyint_unsigned : fixed.tinyint;
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_YEAR:
      return isUnsigned ? fixed.smallint_unsigned : fixed.smallint;
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
      return isUnsigned ? fixed.int_unsigned : fixed.int_signed;
    case MYSQL_TYPE_LONGLONG:
      return isUnsigned ? fixed.bigint_unsigned : fixed.bigint;
    case MYSQL_TYPE_FLOAT:
      return fixed.flt;
    case MYSQL_TYPE_DOUBLE:
      return fixed.dbl;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL: {
      // The display length counts the sign and the decimal point.
      const long precision =
          static_cast<long>(f.length) - (f.decimals > 0 ? 1 : 0) - (isUnsigned ? 0 : 1);
      char decl[48];
      const int n = std::snprintf(decl, sizeof decl, "DECIMAL(%ld,%u)", std::max(precision, 1L),
                                  static_cast<unsigned>(f.decimals));
      return db::TypeFromDeclaration(std::string_view(decl, static_cast<size_t>(n)));
    }
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
      return fixed.date;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_DATETIME2:
    case MYSQL_TYPE_TIMESTAMP2:
      return fixed.datetime;
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_TIME2:
      return fixed.time;
    case MYSQL_TYPE_BIT:
      if (f.length == 1) return fixed.bit_1;
      return db::TypeFromDeclaration("VARBINARY(" + std::to_string(f.length) + ")");
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
      return binary ? fixed.blob : fixed.text;
    case MYSQL_TYPE_STRING:
      if (f.flags & (ENUM_FLAG | SET_FLAG)) return fixed.enm;
      if (binary) return db::TypeFromDeclaration("BINARY(" + std::to_string(f.length) + ")");
      t = fixed.chr;
      t.Size = chars(f.length);
      return t;
    case MYSQL_TYPE_NULL:
      return fixed.text;
    case MYSQL_TYPE_GEOMETRY:
      return fixed.blob;
    default:  // VARCHAR, VAR_STRING, JSON, ENUM, SET
      if (f.flags & (ENUM_FLAG | SET_FLAG)) return fixed.enm;
      if (binary) return db::TypeFromDeclaration("VARBINARY(" + std::to_string(f.length) + ")");
      t = fixed.varchar;
      t.Size = chars(f.length);
      return t;
  }
}

// How a column's text is read.
enum class Wire : uint8_t { Int, UInt, Real, Text, Bit };

Wire WireOf(const MYSQL_FIELD& f) {
  switch (f.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_YEAR:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG:
      return (f.flags & UNSIGNED_FLAG) ? Wire::UInt : Wire::Int;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
      return Wire::Real;
    case MYSQL_TYPE_BIT:
      return f.length == 1 ? Wire::Bit : Wire::Text;
    default:
      return Wire::Text;
  }
}

struct Col {
  db::ColumnType type;
  Wire wire;
  bool decimalAsNumber = false;  // a decimal handed over as its number (RowSink::Real)
};

void EmitValue(RowSink& sink, const Col& c, const char* p, unsigned long len) {
  if (!p) return sink.Null();
  std::string_view s(p, len);
  if (c.decimalAsNumber) {
    // The number the sink would read from the text, without reading it again there.
    double v = 0;
    if (db::ReadServerDecimal(s, v)) return sink.Real(v);
  }
  switch (c.wire) {
    case Wire::Bit:
      return sink.Boolean(len > 0 && s[0] != 0);
    case Wire::Int: {
      int64_t v = 0;
      auto r = std::from_chars(s.data(), s.data() + s.size(), v);
      if (r.ec != std::errc()) return sink.Text(s);
      if (c.type.Kind == db::ValueKind::Boolean) return sink.Boolean(v != 0);
      return sink.Integer(v);
    }
    case Wire::UInt: {
      uint64_t v = 0;
      auto r = std::from_chars(s.data(), s.data() + s.size(), v);
      if (r.ec != std::errc()) return sink.Text(s);
      if (c.type.Kind == db::ValueKind::Boolean) return sink.Boolean(v != 0);
      if (v > uint64_t(INT64_MAX)) return sink.Real(static_cast<double>(v));
      return sink.Integer(static_cast<int64_t>(v));
    }
    case Wire::Real: {
      double v = 0;
      auto r = std::from_chars(s.data(), s.data() + s.size(), v);
      if (r.ec != std::errc()) return sink.Text(s);
      return sink.Real(v);
    }
    case Wire::Text:
      break;
  }
  switch (c.type.Kind) {
    case db::ValueKind::Date:
    case db::ValueKind::Time:
    case db::ValueKind::DateTime: {
      Date d;
      switch (db::ParseDateText(s, c.type.Kind, d)) {
        case db::DateTextResult::Ok:
          return sink.DateTime(d);
        case db::DateTextResult::Zero:
          return sink.Null();
        case db::DateTextResult::Invalid:
          return sink.Text(s);
      }
      break;
    }
    default:
      break;
  }
  return sink.Text(s);  // decimals arrive with their scale already
}

constexpr std::string_view kLostInside =
    "The connection to the server was lost inside a transaction, which the server rolled back";

// The link to the server is gone: these failures come from the client when the server closed
// or stopped answering, and from a server that ends the session (killed, shutting down).
bool LinkLost(unsigned code) {
  return code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST ||
         code == CR_SERVER_LOST_EXTENDED || code == ER_CONNECTION_KILLED ||
         code == ER_SERVER_SHUTDOWN;
}

unsigned ServerStatus(MYSQL* m) {
  unsigned status = 0;
  mariadb_get_infov(m, MARIADB_CONNECTION_SERVER_STATUS, &status);
  return status;
}

}  // namespace

MariadbConnection::MariadbConnection(db::ConnectionUrl url) : url_(std::move(url)) { Connect(); }

void MariadbConnection::Connect() {
  InitLibrary();
  MYSQL* m = mysql_init(nullptr);
  if (!m) Raise(err::ProviderError, "MariaDB client: out of memory");
  const unsigned timeout = 10;
  mysql_optionsv(m, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
  mysql_optionsv(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  // Local files are never read on the server's request.
  const my_bool noLocal = 0;
  mysql_optionsv(m, MYSQL_OPT_LOCAL_INFILE, &noLocal);
  const char* host = url_.Host.empty() ? "localhost" : url_.Host.c_str();
  // The literal writer escapes backslashes; NO_BACKSLASH_ESCAPES would keep them doubled.
  std::string session = "SET SESSION sql_mode = REPLACE(@@sql_mode, 'NO_BACKSLASH_ESCAPES', '')";
  if (url_.LockWaitSeconds) {
    const std::string s = std::to_string(*url_.LockWaitSeconds);
    session += ", innodb_lock_wait_timeout = " + s + ", lock_wait_timeout = " + s;
  }
  if (!mysql_real_connect(m, host, url_.User.empty() ? nullptr : url_.User.c_str(),
                          url_.Password ? url_.Password->c_str() : nullptr,
                          url_.Database.empty() ? nullptr : url_.Database.c_str(), url_.Port,
                          url_.Socket.empty() ? nullptr : url_.Socket.c_str(), CLIENT_FOUND_ROWS) ||
      mysql_real_query(m, session.data(), session.size())) {
    std::string msg = mysql_error(m);
    if (msg.empty()) msg = "MariaDB error " + std::to_string(mysql_errno(m));
    mysql_close(m);
    Raise(err::ProviderError, std::move(msg));
  }
  MY_CHARSET_INFO cs;
  mysql_get_character_set_info(m, &cs);
  if (cs.mbmaxlen) mbMaxLen_ = cs.mbmaxlen;
  mysql_ = m;
  lost_ = false;
  lostInTransaction_ = false;
}

MariadbConnection::~MariadbConnection() { Close(); }

void MariadbConnection::Close() {
  lost_ = false;
  lostInTransaction_ = false;
  if (!mysql_) return;
  mysql_close(mysql_);
  mysql_ = nullptr;
}

bool MariadbConnection::InTransaction() const {
  if (lost_) return lostInTransaction_;
  return mysql_ && (ServerStatus(mysql_) & SERVER_STATUS_IN_TRANS);
}

bool MariadbConnection::Transactional() const {
  const unsigned status = ServerStatus(mysql_);
  return (status & SERVER_STATUS_IN_TRANS) || !(status & SERVER_STATUS_AUTOCOMMIT);
}

bool MariadbConnection::ClosedByServer() const {
  // Between statements the server sends nothing unless it ends the session (the error packet of
  // a kill or a shutdown, then the end of the stream). Results still waiting are no such thing.
  if (!mysql_ || mysql_more_results(mysql_)) return false;
  const my_socket fd = mysql_get_socket(mysql_);
  if (fd == MARIADB_INVALID_SOCKET) return false;
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0;
}

void MariadbConnection::LetGo(bool inTransaction) {
  // The handle is closed before the next statement: a result being read may still hold it.
  lost_ = true;
  lostInTransaction_ = inTransaction;
}

bool MariadbConnection::Ready(db::StatementKind kind) {
  using K = db::StatementKind;
  if (!mysql_ && !lost_) Raise(err::ObjectClosed);
  if (!lost_ && ClosedByServer()) LetGo(Transactional());
  if (lost_) {
    if (mysql_) {
      mysql_close(mysql_);
      mysql_ = nullptr;
    }
    if (lostInTransaction_) {
      // The host still counts on its transaction: nothing may run outside it unnoticed.
      if (kind == K::Rollback) {
        lostInTransaction_ = false;
        return false;
      }
      if (kind == K::Commit) {
        lostInTransaction_ = false;
        Raise(err::ProviderError, std::string(kLostInside) + ": nothing of it was saved");
      }
      Raise(err::ProviderError, std::string(kLostInside) + "; end it with ROLLBACK");
    }
    if (kind == K::Commit || kind == K::Rollback) return false;  // no transaction to end
    Connect();
  }
  if (kind == K::Begin && InTransaction()) db::RefuseNestedBegin(kind);
  return true;
}

void MariadbConnection::Fail(db::StatementKind kind, bool transactional) {
  using K = db::StatementKind;
  const unsigned code = mysql_errno(mysql_);
  std::string msg = mysql_error(mysql_);
  if (msg.empty()) msg = "MariaDB error " + std::to_string(code);
  if (LinkLost(code)) {
    const bool inside = transactional && (kind == K::Read || kind == K::Write);
    LetGo(inside);
    // The statement reached the server, or may have: a COMMIT, or a change outside any
    // transaction, may have been done without the answer coming back.
    if (kind == K::Commit ? transactional : kind == K::Write && !transactional) {
      Raise(err::OutcomeUnknown,
            (kind == K::Commit ? "The connection to the server was lost while committing; "
                                 "whether the changes were saved is unknown ("
                               : "The connection to the server was lost before it confirmed the "
                                 "statement; whether it took effect is unknown (") +
                msg + ")");
    }
    if (inside) Raise(err::ProviderError, std::string(kLostInside) + " (" + msg + ")");
    Raise(err::ProviderError, "The connection to the server was lost (" + msg +
                                  "); the next statement opens a new one");
  }
  if (code == ER_LOCK_WAIT_TIMEOUT || code == ER_LOCK_DEADLOCK) {
    Raise(err::InUse, "The record is in use by another user; try again (" + msg + ")");
  }
  Raise(err::ProviderError, std::move(msg));
}

int64_t MariadbConnection::Execute(std::string_view sql) {
  const db::StatementKind kind = db::KindOfStatement(sql);
  if (!Ready(kind)) return 0;
  db::RefuseNulOutsideLiterals(sql);
  const bool transactional = Transactional();
  if (mysql_real_query(mysql_, sql.data(), sql.size()) != 0) Fail(kind, transactional);
  // A statement that returns rows: read and drop them.
  if (mysql_field_count(mysql_) > 0) {
    std::unique_ptr<MYSQL_RES, ResultFree> res(mysql_use_result(mysql_));
    if (!res) Fail(kind, transactional);
    while (mysql_fetch_row(res.get())) {
    }
    if (mysql_errno(mysql_)) Fail(kind, transactional);
    return 0;
  }
  const my_ulonglong n = mysql_affected_rows(mysql_);
  return n == static_cast<my_ulonglong>(-1) ? 0 : static_cast<int64_t>(n);
}

void MariadbConnection::Query(std::string_view sql, RowSink& sink) {
  // A statement run for its rows is taken as reading, whatever it is: only one that begins a
  // transaction or ends one is told apart.
  db::StatementKind kind = db::KindOfStatement(sql);
  if (kind == db::StatementKind::Write) kind = db::StatementKind::Read;
  if (!Ready(kind)) {
    sink.Columns({});
    return;
  }
  db::RefuseNulOutsideLiterals(sql);
  const bool transactional = Transactional();
  if (mysql_real_query(mysql_, sql.data(), sql.size()) != 0) Fail(kind, transactional);
  if (mysql_field_count(mysql_) == 0) {
    sink.Columns({});
    return;
  }
  std::unique_ptr<MYSQL_RES, ResultFree> res(mysql_use_result(mysql_));
  if (!res) Fail(kind, transactional);
  const unsigned n = mysql_num_fields(res.get());
  const MYSQL_FIELD* fields = mysql_fetch_fields(res.get());
  std::vector<Col> cols(n);
  const bool rounded = sink.TakesRoundedDecimals();
  std::vector<ColumnInfo> infos;
  infos.reserve(n);
  for (unsigned i = 0; i < n; ++i) {
    cols[i].type = TypeOfField(fields[i], mbMaxLen_);
    cols[i].wire = WireOf(fields[i]);
    cols[i].decimalAsNumber =
        rounded && cols[i].wire == Wire::Text && cols[i].type.Kind == db::ValueKind::Decimal;
    infos.push_back(db::MakeColumn(std::string(fields[i].name, fields[i].name_length), cols[i].type,
                                   !(fields[i].flags & NOT_NULL_FLAG),
                                   fields[i].flags & PRI_KEY_FLAG));
  }
  sink.Columns(std::move(infos));
  while (MYSQL_ROW row = mysql_fetch_row(res.get())) {
    const unsigned long* lengths = mysql_fetch_lengths(res.get());
    sink.BeginRow();
    for (unsigned i = 0; i < n; ++i) EmitValue(sink, cols[i], row[i], lengths[i]);
    sink.EndRow();
  }
  if (mysql_errno(mysql_)) Fail(kind, transactional);
}

}  // namespace lum::mariadb
