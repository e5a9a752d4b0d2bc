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
  keptBySql_.clear();
  for (Kept& k : kept_) sqlite3_finalize(k.st);
  kept_.clear();
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

SqliteConnection::Lease::~Lease() {
  if (!st_) return;
  if (kept_) {
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
    kept_->busy = false;
  } else {
    sqlite3_finalize(st_);
  }
}

sqlite3_stmt* SqliteConnection::Compile(const Translation& tr) {
  sqlite3_stmt* st = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v3(db_, tr.Sql.data(), static_cast<int>(tr.Sql.size()),
                         SQLITE_PREPARE_PERSISTENT, &st, &tail) != SQLITE_OK) {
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
  return st;
}

SqliteConnection::Lease SqliteConnection::Prepare(const Translation& tr) {
  Lease lease;
  auto found = keptBySql_.find(tr.Sql);
  if (found != keptBySql_.end() && !found->second->busy) {
    kept_.splice(kept_.begin(), kept_, found->second);
    Kept& k = kept_.front();
    k.busy = true;
    lease = Lease(k.st, &k);
  } else {
    sqlite3_stmt* st = Compile(tr);
    if (!st) return lease;
    if (found != keptBySql_.end()) {
      lease = Lease(st, nullptr);  // the kept one is in use further up: this one is not kept
    } else {
      if (kept_.size() >= kKeptStatements) {
        // The least recently used one that is not in use goes.
        for (auto it = std::prev(kept_.end());; --it) {
          if (!it->busy) {
            keptBySql_.erase(it->sql);
            sqlite3_finalize(it->st);
            kept_.erase(it);
            break;
          }
          if (it == kept_.begin()) break;
        }
      }
      if (kept_.size() >= kKeptStatements) {
        lease = Lease(st, nullptr);
      } else {
        kept_.push_front(Kept{tr.Sql, st, true, {}});
        keptBySql_.emplace(kept_.front().sql, kept_.begin());
        lease = Lease(st, &kept_.front());
      }
    }
  }
  sqlite3_stmt* st = lease.get();
  // Unset variables stay unbound, which reads as Null.
  for (size_t i = 0; i < tr.Variables.size(); ++i) {
    auto it = variables_.find(tr.Variables[i]);
    if (it != variables_.end()) sqlite3_bind_value(st, int(i + 1), it->second.get());
  }
  const int first = int(tr.Variables.size()) + 1;
  for (size_t i = 0; i < tr.Literals.size(); ++i) {
    const std::string& v = tr.Literals[i];
    if (sqlite3_bind_text(st, first + int(i), v.data(), int(v.size()), SQLITE_STATIC) !=
        SQLITE_OK) {
      Fail(db_);
    }
  }
  return lease;
}

int64_t SqliteConnection::Execute(std::string_view sql) {
  if (!db_) Raise(err::ObjectClosed);
  if (InTransaction()) db::RefuseNestedBegin(db::KindOfStatement(sql));
  Translation tr = TranslateMysql(sql);
  if (tr.NoOp || tr.Sql.empty()) return 0;
  Lease st = Prepare(tr);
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
  Lease lease = Prepare(tr);
  if (!lease) {
    sink.Columns({});
    return;
  }
  sqlite3_stmt* s = lease.get();
  // The first step first: a statement SQLite compiles again after a change of the schema does so
  // here, and only then do its columns say what they are now.
  int rc = sqlite3_step(s);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail(db_);

  Shape fresh;
  Shape& shape = lease.shape() ? *lease.shape() : fresh;
  const int reprepared = sqlite3_stmt_status(s, SQLITE_STMTSTATUS_REPREPARE, 0);
  const int n = sqlite3_column_count(s);
  if (shape.reprepared != reprepared || shape.types.size() != size_t(n)) {
    shape = Shape{};
    shape.reprepared = reprepared;
    shape.types.resize(size_t(n));
    shape.known.resize(size_t(n));
    shape.infos.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
      db::ColumnType& type = shape.types[size_t(i)];
      if (const char* decl = sqlite3_column_decltype(s, i)) {
        type = db::TypeFromDeclaration(decl);
      } else if (size_t(i) < tr.ColumnTypes.size() && tr.ColumnTypes[size_t(i)] != 0) {
        const int hint = tr.ColumnTypes[size_t(i)];
        type = db::TypeFromDeclaration(hint == adDBDate   ? "DATE"
                                       : hint == adDBTime ? "TIME"
                                                          : "DATETIME");
      }
      shape.known[size_t(i)] = type.Type != 0;
      if (!shape.known[size_t(i)]) ++shape.unknown;
      // Nullability and keys, when the column comes straight from a table.
      int notNull = 0, primaryKey = 0;
      const char* table = sqlite3_column_table_name(s, i);
      const char* origin = sqlite3_column_origin_name(s, i);
      if (table && origin) {
        sqlite3_table_column_metadata(db_, sqlite3_column_database_name(s, i), table, origin,
                                      nullptr, nullptr, &notNull, &primaryKey, nullptr);
      }
      shape.infos[size_t(i)].Name = sqlite3_column_name(s, i);
      // A key is never Null, as in MySQL (SQLite itself would allow it on a non-integer key).
      shape.infos[size_t(i)].Attributes = (notNull || primaryKey ? 0 : 1) | (primaryKey ? 2 : 0);
    }
    if (shape.unknown == 0) {
      shape.described.reserve(size_t(n));
      for (int i = 0; i < n; ++i) {
        const int flags = shape.infos[size_t(i)].Attributes;
        shape.described.push_back(db::MakeColumn(shape.infos[size_t(i)].Name,
                                                 shape.types[size_t(i)], flags & 1, flags & 2));
      }
    }
  }

  const bool rounded = sink.TakesRoundedDecimals();
  if (shape.unknown == 0) {
    sink.Columns(shape.described);
  } else {
    std::vector<Column> cols(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) cols[size_t(i)] = {shape.types[size_t(i)], shape.known[size_t(i)]};
    size_t unknown = shape.unknown;
    // Rows read before every column's type is known are kept and handed over afterwards.
    struct KeptRow {
      std::vector<StoredValue> values;
    };
    std::vector<KeptRow> keptRows;
    while (unknown > 0 && rc == SQLITE_ROW) {
      KeptRow row;
      row.values.reserve(size_t(n));
      for (int i = 0; i < n; ++i) {
        Column& c = cols[size_t(i)];
        const int storage = sqlite3_column_type(s, i);
        if (!c.known && storage != SQLITE_NULL) {
          c.type = TypeFromStorage(storage, sqlite3_column_int64(s, i));
          c.known = true;
          --unknown;
        }
        row.values.emplace_back(sqlite3_value_dup(sqlite3_column_value(s, i)));
      }
      keptRows.push_back(std::move(row));
      rc = sqlite3_step(s);
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail(db_);
    std::vector<ColumnInfo> out;
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
      Column& c = cols[size_t(i)];
      if (!c.known) c.type = TypeFromStorage(SQLITE_TEXT, 0);
      const int flags = shape.infos[size_t(i)].Attributes;
      out.push_back(db::MakeColumn(shape.infos[size_t(i)].Name, c.type, flags & 1, flags & 2));
    }
    sink.Columns(std::move(out));
    for (const KeptRow& row : keptRows) {
      sink.BeginRow();
      for (int i = 0; i < n; ++i)
        Emit(sink, cols[size_t(i)].type, ValueSource{row.values[size_t(i)].get()}, rounded);
      sink.EndRow();
    }
    if (rc == SQLITE_DONE) return;
    std::vector<db::ColumnType> types;
    types.reserve(size_t(n));
    for (const Column& c : cols) types.push_back(c.type);
    EmitRows(sink, s, types, rc, rounded);
    return;
  }
  EmitRows(sink, s, shape.types, rc, rounded);
}

void SqliteConnection::EmitRows(RowSink& sink, sqlite3_stmt* s,
                                const std::vector<db::ColumnType>& types, int rc, bool rounded) {
  const size_t n = types.size();
  while (rc == SQLITE_ROW) {
    sink.BeginRow();
    // The statement's own value objects: one call per value instead of one per access (the
    // connection is used by one thread only).
    for (size_t i = 0; i < n; ++i)
      Emit(sink, types[i], ValueSource{sqlite3_column_value(s, int(i))}, rounded);
    sink.EndRow();
    rc = sqlite3_step(s);
  }
  if (rc != SQLITE_DONE) Fail(db_);
}

}  // namespace lum::sqlite
