#include "contracts/sqlite/SqliteConnection.h"

#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include "contracts/column_types.h"
#include "contracts/sql/mysql_tokens.h"
#include "contracts/sqlite/MysqlDialect.h"
#include "contracts/sqlite/SqliteFunctions.h"
#include "lumapp/base/Failure.h"
#include "lumapp/contracts/AdoEnums.h"

namespace lum::sqlite {

namespace {

[[noreturn]] void Fail(sqlite3* db) {
  // Another connection holds the lock the statement needs, past the busy timeout.
  if ((sqlite3_extended_errcode(db) & 0xff) == SQLITE_BUSY) {
    Raise(err::InUse, std::string("The database is in use by another user; try again (") +
                          sqlite3_errmsg(db) + ")");
  }
  Raise(err::ProviderError, sqlite3_errmsg(db));
}

struct StatementFree {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFree>;

// Reads one value of a row (the statement's current one, or a kept copy).
struct ValueSource {
  sqlite3_value* v;
  int Type() const { return sqlite3_value_type(v); }
  int64_t Int() const { return sqlite3_value_int64(v); }
  double Real() const { return sqlite3_value_double(v); }
  std::string_view Text() const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string_view(p, size_t(sqlite3_value_bytes(v))) : std::string_view();
  }
  std::string_view Blob() const {
    const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
    return p ? std::string_view(p, size_t(sqlite3_value_bytes(v))) : std::string_view();
  }
};

struct Column {
  db::ColumnType type;
  bool known = false;  // false: decided by the first value that is not Null
};

// A decimal as text with its scale (kept out of the per-value path: its buffer is large).
template <class T>
[[gnu::noinline]] void EmitDecimalText(RowSink& sink, T value, int scale) {
  char buf[db::kDecimalBuffer];
  sink.Text(std::string_view(buf, db::WriteDecimal(buf, value, scale)));
}

template <class Source>
[[gnu::always_inline]] inline void Emit(RowSink& sink, const db::ColumnType& t, const Source& src, bool roundedDecimals) {
  const int storage = src.Type();
  if (storage == SQLITE_NULL) return sink.Null();
  switch (t.Kind) {
    case db::ValueKind::Boolean:
      if (storage == SQLITE_INTEGER) return sink.Boolean(src.Int() != 0);
      if (storage == SQLITE_FLOAT) return sink.Boolean(src.Real() != 0);
      break;
    case db::ValueKind::Decimal:
      if (roundedDecimals) {
        if (storage == SQLITE_INTEGER) return sink.Integer(src.Int());
        if (storage == SQLITE_FLOAT) return sink.Real(db::RoundedDecimal(src.Real(), t.Scale));
      } else if (storage == SQLITE_INTEGER) {
        return EmitDecimalText(sink, src.Int(), t.Scale);
      } else if (storage == SQLITE_FLOAT) {
        return EmitDecimalText(sink, src.Real(), t.Scale);
      }
      break;
    case db::ValueKind::Date:
    case db::ValueKind::Time:
    case db::ValueKind::DateTime:
      if (storage == SQLITE_TEXT) {
        Date d;
        switch (db::ParseDateText(src.Text(), t.Kind, d)) {
          case db::DateTextResult::Ok:
            return sink.DateTime(d);
          case db::DateTextResult::Zero:
            return sink.Null();
          case db::DateTextResult::Invalid:
            return sink.Text(src.Text());  // the recordset's conversion decides
        }
      }
      break;
    default:
      break;
  }
  switch (storage) {
    case SQLITE_INTEGER:
      return sink.Integer(src.Int());
    case SQLITE_FLOAT:
      return sink.Real(src.Real());
    case SQLITE_BLOB:
      return sink.Text(src.Blob());
    default:
      return sink.Text(src.Text());
  }
}

// A column without a declared type takes the kind of its first value.
db::ColumnType TypeFromStorage(int storage, int64_t value) {
  db::ColumnType t;
  switch (storage) {
    case SQLITE_INTEGER:
      if (value >= std::numeric_limits<int32_t>::min() &&
          value <= std::numeric_limits<int32_t>::max()) {
        t.Type = adInteger;
        t.Size = 4;
      } else {
        t.Type = adBigInt;
        t.Size = 8;
      }
      break;
    case SQLITE_FLOAT:
      t.Type = adDouble;
      t.Size = 8;
      break;
    case SQLITE_BLOB:
      t.Type = adLongVarBinary;
      t.Long = true;
      t.Kind = db::ValueKind::Binary;
      break;
    default:
      t.Type = adVarWChar;
      break;
  }
  return t;
}

// SQLite counts every allocation under one process-wide lock while it keeps memory statistics,
// which serialises threads that each work on their own connection. The statistics are turned off
// once, before SQLite initialises; a process that initialised SQLite before its first library
// connection keeps its own setting (sqlite3_config then refuses, and nothing else changes).
void ConfigureLibraryOnce() {
  static const bool configured = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return sqlite3_initialize() == SQLITE_OK;
  }();
  (void)configured;
}

}  // namespace

SqliteConnection::SqliteConnection(const std::string& path, db::FileMode mode,
                                   int32_t busyTimeoutMs) {
  ConfigureLibraryOnce();
  // One thread per connection, as for every library object.
  int flags = SQLITE_OPEN_NOMUTEX;
  switch (mode) {
    case db::FileMode::ReadWrite:
      flags |= SQLITE_OPEN_READWRITE;
      break;
    case db::FileMode::Create:
      flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
      break;
    case db::FileMode::ReadOnly:
      flags |= SQLITE_OPEN_READONLY;
      break;
  }
  const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    // A misspelt name must not look like an empty database, nor be made into one.
    std::error_code ec;
    if (mode != db::FileMode::Create && path != ":memory:" &&
        !std::filesystem::exists(std::filesystem::path(path), ec)) {
      msg = "no such database file " + path + " (mode=rwc creates it)";
    }
    Raise(err::ProviderError, "Cannot open the SQLite database: " + msg);
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, busyTimeoutMs);
  RegisterMysqlFunctions(db_);
}

SqliteConnection::~SqliteConnection() { Close(); }

void SqliteConnection::Close() {
  if (!db_) return;
  variables_.clear();
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

sqlite3_stmt* SqliteConnection::Prepare(const Translation& tr) {
  sqlite3_stmt* st = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v3(db_, tr.Sql.data(), static_cast<int>(tr.Sql.size()), 0, &st, &tail) !=
      SQLITE_OK) {
    Fail(db_);
  }
  // SQLite compiles the first statement of a text and stops at a NUL byte: whatever it left
  // unread would silently not run. The translation never leaves any; this makes sure of it.
  const char* end = tr.Sql.data() + tr.Sql.size();
  while (tail && tail < end && (*tail == ' ' || *tail == '\t' || *tail == '\n' || *tail == '\r'))
    ++tail;
  if (tail != end) {
    sqlite3_finalize(st);
    Raise(err::ProviderError, "The statement was not read whole; nothing was run");
  }
  // Unset variables stay unbound, which reads as Null.
  for (size_t i = 0; st && i < tr.Variables.size(); ++i) {
    auto it = variables_.find(tr.Variables[i]);
    if (it != variables_.end()) sqlite3_bind_value(st, int(i + 1), it->second.get());
  }
  return st;
}

int64_t SqliteConnection::Execute(std::string_view sql) {
  if (!db_) Raise(err::ObjectClosed);
  if (InTransaction()) db::RefuseNestedBegin(db::KindOfStatement(sql));
  Translation tr = TranslateMysql(sql);
  if (tr.NoOp || tr.Sql.empty()) return 0;
  Statement st(Prepare(tr));
  if (!st) return 0;
  if (!tr.Assigned.empty()) {
    const int rc = sqlite3_step(st.get());
    if (rc != SQLITE_ROW) Fail(db_);
    for (size_t i = 0; i < tr.Assigned.size(); ++i) {
      variables_[tr.Assigned[i]] =
          StoredValue(sqlite3_value_dup(sqlite3_column_value(st.get(), int(i))));
    }
    return 0;
  }
  const int64_t before = sqlite3_total_changes64(db_);
  int rc;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) Fail(db_);
  return sqlite3_total_changes64(db_) == before ? 0 : sqlite3_changes64(db_);
}

void SqliteConnection::Query(std::string_view sql, RowSink& sink) {
  if (!db_) Raise(err::ObjectClosed);
  if (InTransaction()) db::RefuseNestedBegin(db::KindOfStatement(sql));
  Translation tr = TranslateMysql(sql);
  if (tr.NoOp || tr.Sql.empty() || !tr.Assigned.empty()) {
    Execute(sql);
    sink.Columns({});
    return;
  }
  Statement st(Prepare(tr));
  if (!st) {
    sink.Columns({});
    return;
  }

  const int n = sqlite3_column_count(st.get());
  std::vector<Column> cols(static_cast<size_t>(n));
  std::vector<ColumnInfo> infos(static_cast<size_t>(n));
  size_t unknown = 0;
  for (int i = 0; i < n; ++i) {
    Column& c = cols[size_t(i)];
    if (const char* decl = sqlite3_column_decltype(st.get(), i)) {
      c.type = db::TypeFromDeclaration(decl);
    } else if (size_t(i) < tr.ColumnTypes.size() && tr.ColumnTypes[size_t(i)] != 0) {
      const int hint = tr.ColumnTypes[size_t(i)];
      c.type = db::TypeFromDeclaration(hint == adDBDate   ? "DATE"
                                       : hint == adDBTime ? "TIME"
                                                          : "DATETIME");
    }
    c.known = c.type.Type != 0;
    if (!c.known) ++unknown;
    // Nullability and keys, when the column comes straight from a table.
    int notNull = 0, primaryKey = 0;
    const char* table = sqlite3_column_table_name(st.get(), i);
    const char* origin = sqlite3_column_origin_name(st.get(), i);
    if (table && origin) {
      sqlite3_table_column_metadata(db_, sqlite3_column_database_name(st.get(), i), table, origin,
                                    nullptr, nullptr, &notNull, &primaryKey, nullptr);
    }
    infos[size_t(i)].Name = sqlite3_column_name(st.get(), i);
    // A key is never Null, as in MySQL (SQLite itself would allow it on a non-integer key).
    infos[size_t(i)].Attributes = (notNull || primaryKey ? 0 : 1) | (primaryKey ? 2 : 0);
  }

  auto describe = [&] {
    std::vector<ColumnInfo> out;
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
      Column& c = cols[size_t(i)];
      if (!c.known) c.type = TypeFromStorage(SQLITE_TEXT, 0);
      const int flags = infos[size_t(i)].Attributes;
      out.push_back(db::MakeColumn(std::move(infos[size_t(i)].Name), c.type, flags & 1, flags & 2));
    }
    sink.Columns(std::move(out));
  };

  // Rows read before every column's type is known are kept and handed over afterwards.
  struct KeptRow {
    std::vector<StoredValue> values;
  };
  std::vector<KeptRow> kept;
  int rc;
  while (unknown > 0 && (rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    KeptRow row;
    row.values.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
      Column& c = cols[size_t(i)];
      const int storage = sqlite3_column_type(st.get(), i);
      if (!c.known && storage != SQLITE_NULL) {
        c.type = TypeFromStorage(storage, sqlite3_column_int64(st.get(), i));
        c.known = true;
        --unknown;
      }
      row.values.emplace_back(sqlite3_value_dup(sqlite3_column_value(st.get(), i)));
    }
    kept.push_back(std::move(row));
  }
  if (unknown > 0 && rc != SQLITE_DONE) Fail(db_);
  const bool finished = unknown > 0;  // the loop above read every row
  describe();
  const bool rounded = sink.TakesRoundedDecimals();
  for (const KeptRow& row : kept) {
    sink.BeginRow();
    for (int i = 0; i < n; ++i)
      Emit(sink, cols[size_t(i)].type, ValueSource{row.values[size_t(i)].get()}, rounded);
    sink.EndRow();
  }
  if (finished) return;
  std::vector<db::ColumnType> types;
  types.reserve(size_t(n));
  for (const Column& c : cols) types.push_back(c.type);
  sqlite3_stmt* s = st.get();
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    sink.BeginRow();
    // The statement's own value objects: one call per value instead of one per access (the
    // connection is used by one thread only).
    for (int i = 0; i < n; ++i)
      Emit(sink, types[size_t(i)], ValueSource{sqlite3_column_value(s, i)}, rounded);
    sink.EndRow();
  }
  if (rc != SQLITE_DONE) Fail(db_);
}

}  // namespace lum::sqlite
