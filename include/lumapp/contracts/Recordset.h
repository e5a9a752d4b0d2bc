#pragma once
// lum::Recordset: the library's own client-side, static recordset (ADO's client cursor engine as
// far as the library relies on it). Opening on a connection fetches every row into memory; a
// recordset made with Fields().Append(...) and opened with no source is writable in memory.
// Clones share the rows, each with its own position and filter. A stored value that its column's
// declared type cannot hold (a database may keep any value in any column) never fails the
// opening: that column is read in a type that holds every value of it, adBigInt for whole numbers
// beyond the type, adDouble beyond 64 bits or infinite, adVarWChar (the values' text) for a value
// of no number, date or Boolean type.
//
// Failures: 3709 opening before any column exists; 3705 opening twice; 3021 reading a value with
// no current row; 3704 anything on a closed recordset; 3001 bad criteria; 3265 unknown column.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "lumapp/base/Object.h"
#include "lumapp/base/Variant.h"
#include "lumapp/contracts/AdoEnums.h"
#include "lumapp/contracts/Connection.h"
#include "lumapp/contracts/RowSink.h"
#include "lumapp/contracts/Stream.h"

namespace lum {

class Recordset;
struct RowStore;   // the shared rows (src/contracts)
struct RowCursor;  // position and filter of one recordset (src/contracts)

// One column, seen through its recordset's current row.
class LUM_API Field {
 public:
  const std::string& Name() const;
  int Type() const;  // DataTypeEnum
  int32_t DefinedSize() const;
  int Attributes() const;
  uint8_t Precision() const;
  uint8_t NumericScale() const;
  int32_t Index() const { return index_; }  // 0-based

  Variant Value() const;         // 3021 with no current row
  void Value(const Variant& v);  // converted to the column's type; fails when it does not fit
  // Value(Variant(text)) without building the Variant: same conversion, same failures.
  void WriteText(std::string_view text);
  // ToText(Value()) into `out` without building the Variant; false, with `out` untouched, when
  // the value is Null. Fails as Value() does.
  bool ReadText(std::string& out) const;

 private:
  friend class Fields;
  friend class Recordset;
  Field(Recordset* owner, int32_t index) : owner_(owner), index_(index) {}
  Recordset* owner_;
  int32_t index_;
};

class LUM_API Fields {
 public:
  int32_t Count() const;
  Field& Item(int32_t index);          // 0-based; 3265 out of range
  Field& Item(std::string_view name);  // without regard to letter case; 3265 when missing
  Field& Item(const Variant& index);   // a number by index, else by name
  Field& operator[](int32_t index) { return Item(index); }
  Field& operator[](std::string_view name) { return Item(name); }
  int32_t IndexOf(std::string_view name) const;  // -1 when missing
  bool Exists(std::string_view name) const { return IndexOf(name) >= 0; }
  // An identity of the column set, unique in the process: while it reads the same, every column
  // keeps its name and position, so a reader may find its columns once and keep their indexes.
  // It changes when the recordset is opened on other rows, closed, or given a column.
  uint64_t Layout() const;

  // Defines a column before an in-memory Open. Text sizes are characters; 0 means no limit.
  void Append(std::string_view name, int type, int32_t definedSize = 0,
              int attributes = adFldUnspecified);

  auto begin() { return fields_.begin(); }
  auto end() { return fields_.end(); }

 private:
  friend class Recordset;
  explicit Fields(Recordset* owner) : owner_(owner) {}
  Recordset* owner_;
  std::deque<Field> fields_;
};

class LUM_API Recordset : public Object {
 public:
  Recordset();
  ~Recordset() override;
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

  // Opening and closing.
  void Open();  // no source: an empty writable recordset of the appended columns
  void Open(std::string_view sql, const ConnectionPtr& connection,
            int cursorType = adOpenUnspecified, int lockType = adLockUnspecified, int options = -1);
  void Open(Stream& stream);  // rows written by Save; damaged data fails, never crashes
  void Close();
  int State() const;  // ObjectStateEnum

  int CursorLocation() const { return cursorLocation_; }
  void CursorLocation(int v);  // 3705 while open
  int CursorType() const { return cursorType_; }
  void CursorType(int v);  // 3705 while open
  int LockType() const { return lockType_; }
  void LockType(int v);  // 3705 while open

  lum::Fields& Fields() { return fields_; }
  const lum::Fields& Fields() const { return fields_; }

  // Navigation over the visible rows.
  void MoveFirst();
  void MoveLast();
  void MoveNext();      // 3021 when already at EOF
  void MovePrevious();  // 3021 when already at BOF
  bool Bof() const;
  bool Eof() const;
  int32_t RecordCount() const;       // visible rows
  int32_t AbsolutePosition() const;  // 1-based among the visible rows; -2 at BOF, -3 at EOF

  // Filter: criteria of clauses joined by AND/OR with parentheses; "" shows every row.
  const std::string& Filter() const;
  void Filter(std::string_view criteria);
  // One clause; from the current row (skip 1: after it); no match leaves EOF or BOF.
  void Find(std::string_view criteria, int32_t skip = 0, int direction = adSearchForward,
            const Variant& start = Missing);

  Variant Bookmark() const;  // 3021 with no current row
  void Bookmark(const Variant& bookmark);

  std::shared_ptr<Recordset> Clone(int lockType = adLockUnspecified) const;
  // A clone that shows the rows this recordset shows: its filter in force and the rows it keeps
  // are taken over as they are, without filtering again. (Clone starts with no filter.)
  std::shared_ptr<Recordset> CloneFiltered(int lockType = adLockUnspecified) const;
  void Save(Stream& stream, int format = adPersistADTG) const;

  // Writing in memory: AddNew appends a row of Nulls and moves to it; field writes change the
  // current row; Update ends the edit.
  void AddNew();
  void Update();

  // Shortcuts for Fields().Item(name).Value().
  Variant Value(std::string_view column) const;
  void Value(std::string_view column, const Variant& v);

  // The seam for connections: a sink that fills this (closed) recordset; Finish() opens it.
  class Loader;
  std::unique_ptr<Loader> Load();

 private:
  friend class Field;
  friend class lum::Fields;
  void CheckOpen() const;
  void CheckClosed() const;                      // 3705 while open
  void Attach(std::shared_ptr<RowStore> store);  // opens on these rows, at the first one
  void ToFirst();
  uint32_t VisibleCount() const;
  uint32_t RowAt(uint32_t position) const;
  uint32_t CurrentRow() const;                         // 3021 with no current row
  uint32_t PositionOf(const Variant& bookmark) const;  // 3001 for a bad or hidden bookmark

  lum::Fields fields_;
  std::shared_ptr<RowStore> store_;
  std::unique_ptr<RowCursor> cursor_;
  int cursorLocation_ = adUseClient;
  int cursorType_ = adOpenStatic;
  int lockType_ = adLockUnspecified;
};

using RecordsetPtr = std::shared_ptr<Recordset>;

// Fills a closed recordset from a backend's result; Finish() opens it on the first row.
class LUM_API Recordset::Loader : public RowSink {
 public:
  virtual void Finish() = 0;
};

}  // namespace lum
