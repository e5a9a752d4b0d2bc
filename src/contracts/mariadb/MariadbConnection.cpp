#include "contracts/mariadb/MariadbConnection.h"

#include <mysql.h>

#include <charconv>
#include <mutex>
#include <vector>

#include "contracts/column_types.h"
#include "contracts/mysql_tokens.h"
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

db::ColumnType TypeOfField(const MYSQL_FIELD& f, unsigned mbMaxLen) {
  db::ColumnType t;
  const bool isUnsigned = f.flags & UNSIGNED_FLAG;
  const bool binary = f.charsetnr == kBinaryCharset;
  auto chars = [&](unsigned long bytes) {
    const unsigned long per = binary ? 1 : (mbMaxLen ? mbMaxLen : 1);
    return static_cast<int32_t>(std::min<unsigned long>(bytes / per, 0x7fffffff));
  };
  switch (f.type) {
    case MYSQL_TYPE_TINY:
      if (f.length == 1) return db::TypeFromDeclaration("TINYINT(1)");
      return db::TypeFromDeclaration(isUnsigned ? "TINYINT UNSIGNED" : "TINYINT");
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_YEAR:
      return db::TypeFromDeclaration(isUnsigned ? "SMALLINT UNSIGNED" : "SMALLINT");
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
      return db::TypeFromDeclaration(isUnsigned ? "INT UNSIGNED" : "INT");
    case MYSQL_TYPE_LONGLONG:
      return db::TypeFromDeclaration(isUnsigned ? "BIGINT UNSIGNED" : "BIGINT");
    case MYSQL_TYPE_FLOAT:
      return db::TypeFromDeclaration("FLOAT");
    case MYSQL_TYPE_DOUBLE:
      return db::TypeFromDeclaration("DOUBLE");
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL: {
      // The display length counts the sign and the decimal point.
      const long precision =
          static_cast<long>(f.length) - (f.decimals > 0 ? 1 : 0) - (isUnsigned ? 0 : 1);
      return db::TypeFromDeclaration("DECIMAL(" + std::to_string(std::max(precision, 1L)) + "," +
                                     std::to_string(f.decimals) + ")");
    }
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
      return db::TypeFromDeclaration("DATE");
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_DATETIME2:
    case MYSQL_TYPE_TIMESTAMP2:
      return db::TypeFromDeclaration("DATETIME");
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_TIME2:
      return db::TypeFromDeclaration("TIME");
    case MYSQL_TYPE_BIT:
      if (f.length == 1) return db::TypeFromDeclaration("BIT(1)");
      return db::TypeFromDeclaration("VARBINARY(" + std::to_string(f.length) + ")");
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
      return db::TypeFromDeclaration(binary ? "BLOB" : "TEXT");
    case MYSQL_TYPE_STRING:
      if (f.flags & (ENUM_FLAG | SET_FLAG)) return db::TypeFromDeclaration("ENUM");
      if (binary) return db::TypeFromDeclaration("BINARY(" + std::to_string(f.length) + ")");
      t = db::TypeFromDeclaration("CHAR");
      t.Size = chars(f.length);
      return t;
    case MYSQL_TYPE_NULL:
      return db::TypeFromDeclaration("TEXT");
    case MYSQL_TYPE_GEOMETRY:
      return db::TypeFromDeclaration("BLOB");
    default:  // VARCHAR, VAR_STRING, JSON, ENUM, SET
      if (f.flags & (ENUM_FLAG | SET_FLAG)) return db::TypeFromDeclaration("ENUM");
      if (binary) return db::TypeFromDeclaration("VARBINARY(" + std::to_string(f.length) + ")");
      t = db::TypeFromDeclaration("VARCHAR");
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
};

void EmitValue(RowSink& sink, const Col& c, const char* p, unsigned long len) {
  if (!p) return sink.Null();
  std::string_view s(p, len);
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

}  // namespace

MariadbConnection::MariadbConnection(const db::ConnectionUrl& url) {
  InitLibrary();
  mysql_ = mysql_init(nullptr);
  if (!mysql_) Raise(err::ProviderError, "MariaDB client: out of memory");
  const unsigned timeout = 10;
  mysql_optionsv(mysql_, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
  mysql_optionsv(mysql_, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  // Local files are never read on the server's request.
  const my_bool noLocal = 0;
  mysql_optionsv(mysql_, MYSQL_OPT_LOCAL_INFILE, &noLocal);
  const char* host = url.Host.empty() ? "localhost" : url.Host.c_str();
  if (!mysql_real_connect(mysql_, host, url.User.empty() ? nullptr : url.User.c_str(),
                          url.Password ? url.Password->c_str() : nullptr,
                          url.Database.empty() ? nullptr : url.Database.c_str(), url.Port,
                          url.Socket.empty() ? nullptr : url.Socket.c_str(), CLIENT_FOUND_ROWS) ||
      // The literal writer escapes backslashes; NO_BACKSLASH_ESCAPES would keep them doubled.
      mysql_query(mysql_,
                  "SET SESSION sql_mode = REPLACE(@@sql_mode, 'NO_BACKSLASH_ESCAPES', '')")) {
    // No destructor runs for a constructor that throws: release the handle here.
    std::string msg = mysql_error(mysql_);
    if (msg.empty()) msg = "MariaDB error " + std::to_string(mysql_errno(mysql_));
    Close();
    Raise(err::ProviderError, std::move(msg));
  }
  MY_CHARSET_INFO cs;
  mysql_get_character_set_info(mysql_, &cs);
  if (cs.mbmaxlen) mbMaxLen_ = cs.mbmaxlen;
}

MariadbConnection::~MariadbConnection() { Close(); }

void MariadbConnection::Close() {
  if (!mysql_) return;
  mysql_close(mysql_);
  mysql_ = nullptr;
}

void MariadbConnection::Fail() {
  std::string msg = mysql_error(mysql_);
  if (msg.empty()) msg = "MariaDB error " + std::to_string(mysql_errno(mysql_));
  Raise(err::ProviderError, std::move(msg));
}

int64_t MariadbConnection::Execute(std::string_view sql) {
  if (!mysql_) Raise(err::ObjectClosed);
  db::RefuseNulOutsideLiterals(sql);
  if (mysql_real_query(mysql_, sql.data(), sql.size()) != 0) Fail();
  // A statement that returns rows: read and drop them.
  if (mysql_field_count(mysql_) > 0) {
    std::unique_ptr<MYSQL_RES, ResultFree> res(mysql_use_result(mysql_));
    if (!res) Fail();
    while (mysql_fetch_row(res.get())) {
    }
    if (mysql_errno(mysql_)) Fail();
    return 0;
  }
  const my_ulonglong n = mysql_affected_rows(mysql_);
  return n == static_cast<my_ulonglong>(-1) ? 0 : static_cast<int64_t>(n);
}

void MariadbConnection::Query(std::string_view sql, RowSink& sink) {
  if (!mysql_) Raise(err::ObjectClosed);
  db::RefuseNulOutsideLiterals(sql);
  if (mysql_real_query(mysql_, sql.data(), sql.size()) != 0) Fail();
  if (mysql_field_count(mysql_) == 0) {
    sink.Columns({});
    return;
  }
  std::unique_ptr<MYSQL_RES, ResultFree> res(mysql_use_result(mysql_));
  if (!res) Fail();
  const unsigned n = mysql_num_fields(res.get());
  const MYSQL_FIELD* fields = mysql_fetch_fields(res.get());
  std::vector<Col> cols(n);
  std::vector<ColumnInfo> infos;
  infos.reserve(n);
  for (unsigned i = 0; i < n; ++i) {
    cols[i].type = TypeOfField(fields[i], mbMaxLen_);
    cols[i].wire = WireOf(fields[i]);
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
  if (mysql_errno(mysql_)) Fail();
}

}  // namespace lum::mariadb
