#pragma once
// The embedded backend: a SQLite database spoken to in the MySQL dialect (see MysqlDialect.h).
// Variables set with SET @name = value live as long as the connection; an unset one reads Null.
// A lock another connection holds is waited for up to the busy timeout; then the statement fails
// with err::InUse (a COMMIT that fails so leaves its transaction open, to be rolled back).
//
// Compiled statements are kept per connection, keyed by their translated text (the text literals
// of a WHERE are parameters, so a query asked again with other values finds its statement), up
// to kKeptStatements, the least recently used let go first. A kept statement is reset and its
// parameters cleared after every use, whatever the outcome, so it holds no lock between
// statements; SQLite compiles it again by itself after a change of the schema, and the columns
// it describes are read again then. Close finalizes them all.
#include <sqlite3.h>

#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "contracts/column_types.h"
#include "contracts/connection_url.h"
#include "contracts/sqlite/MysqlDialect.h"
#include "lumapp/contracts/Connection.h"

namespace lum::sqlite {

class SqliteConnection : public Connection {
 public:
  static constexpr int32_t kBusyTimeoutMs = 5000;
  static constexpr size_t kKeptStatements = 64;
  // `path` is a file name or ":memory:". A file that does not exist fails ("no such database
  // file") unless `mode` is Create.
  explicit SqliteConnection(const std::string& path, db::FileMode mode = db::FileMode::ReadWrite,
                            int32_t busyTimeoutMs = kBusyTimeoutMs);
  ~SqliteConnection() override;

  void Query(std::string_view sql, RowSink& sink) override;
  int64_t Execute(std::string_view sql) override;
  std::string_view Backend() const override { return "sqlite"; }
  bool IsOpen() const override { return db_ != nullptr; }
  bool InTransaction() const override { return db_ && !sqlite3_get_autocommit(db_); }
  void Close() override;

  sqlite3* Handle() const { return db_; }

 private:
  struct ValueFree {
    void operator()(sqlite3_value* v) const { sqlite3_value_free(v); }
  };
  using StoredValue = std::unique_ptr<sqlite3_value, ValueFree>;

  // What a statement's columns are, as far as its compiled form tells (the declared types, the
  // names, nullability and keys); read after its first step and kept with the statement.
  struct Shape {
    int reprepared = -1;  // SQLite's count of recompilations when it was read; -1: not read
    std::vector<db::ColumnType> types;
    std::vector<bool> known;        // false: decided by the first value that is not Null
    std::vector<ColumnInfo> infos;  // Name and Attributes (bit 1 nullable, bit 2 key)
    size_t unknown = 0;
    std::vector<ColumnInfo> described;  // with no unknown column: what the sink is given
  };
  struct Kept {
    std::string sql;
    sqlite3_stmt* st = nullptr;
    bool busy = false;
    Shape shape;
  };
  // A statement in use: reset, its parameters cleared and handed back when it goes; one that is
  // not kept is finalized.
  class Lease {
   public:
    Lease() = default;
    Lease(sqlite3_stmt* st, Kept* kept) : st_(st), kept_(kept) {}
    Lease(Lease&& o) noexcept : st_(o.st_), kept_(o.kept_) { o.st_ = nullptr, o.kept_ = nullptr; }
    Lease& operator=(Lease&& o) noexcept {
      std::swap(st_, o.st_);
      std::swap(kept_, o.kept_);
      return *this;
    }
    ~Lease();
    sqlite3_stmt* get() const { return st_; }
    explicit operator bool() const { return st_ != nullptr; }
    Shape* shape() const { return kept_ ? &kept_->shape : nullptr; }

   private:
    sqlite3_stmt* st_ = nullptr;
    Kept* kept_ = nullptr;
  };

  // Prepared (or found kept) and bound; empty for no statement.
  Lease Prepare(const Translation& tr);
  sqlite3_stmt* Compile(const Translation& tr);
  // Hands the rows from the current one (rc the result of the last step) to the end over.
  void EmitRows(RowSink& sink, sqlite3_stmt* s, const std::vector<db::ColumnType>& types, int rc,
                bool rounded);

  sqlite3* db_ = nullptr;
  std::list<Kept> kept_;  // most recently used first
  std::unordered_map<std::string_view, std::list<Kept>::iterator> keptBySql_;
  std::unordered_map<std::string, StoredValue> variables_;  // case-folded names
};

}  // namespace lum::sqlite
