#pragma once
// The rows of a recordset, shared by the recordset and its clones, stored column by column:
// numbers in flat arrays of their own width, text in one arena per column (a length prefix and
// the bytes, addressed by a 32-bit offset per row), a null bit per row. No value owns a heap
// block of its own, and a Variant is built only when a value is read.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/debug_checks.h"
#include "lumapp/base/Date.h"
#include "lumapp/base/Variant.h"
#include "lumapp/contracts/RowSink.h"

namespace lum {

// A growable array of plain values in one malloc'ed block. Growing and shrinking go through
// realloc, which moves large blocks by remapping their pages instead of copying them, so
// filling a column row by row and trimming it afterwards copies next to nothing.
template <class T>
class PodArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  PodArray() = default;
  PodArray(const PodArray& o) { assign(o.begin(), o.end()); }
  PodArray(PodArray&& o) noexcept : p_(o.p_), n_(o.n_), cap_(o.cap_) {
    o.p_ = nullptr, o.n_ = o.cap_ = 0;
  }
  PodArray& operator=(PodArray o) noexcept {
    std::swap(p_, o.p_), std::swap(n_, o.n_), std::swap(cap_, o.cap_);
    return *this;
  }
  ~PodArray() { std::free(p_); }

  T* data() { return p_; }
  const T* data() const { return p_; }
  size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  size_t capacity() const { return cap_; }
  T* begin() { return p_; }
  T* end() { return p_ + n_; }
  const T* begin() const { return p_; }
  const T* end() const { return p_ + n_; }
  T& operator[](size_t i) { return p_[i]; }
  const T& operator[](size_t i) const { return p_[i]; }

  void reserve(size_t n) {
    if (n > cap_) Reallocate(n);
  }
  // New elements are zero.
  void resize(size_t n) {
    if (n > cap_) Reallocate(n);
    if (n > n_) std::memset(static_cast<void*>(p_ + n_), 0, (n - n_) * sizeof(T));
    n_ = n;
  }
  void shrink_to_fit() {
    if (cap_ > n_) Reallocate(n_);
  }
  void assign(const T* first, const T* last) {
    const auto n = static_cast<size_t>(last - first);
    if (n > cap_) Reallocate(n);
    if (n) std::memcpy(static_cast<void*>(p_), first, n * sizeof(T));
    n_ = n;
  }
  // Appends, growing the block geometrically.
  void append(const T* src, size_t n) {
    if (n) std::memcpy(static_cast<void*>(Room(n)), src, n * sizeof(T));
    n_ += n;
  }
  // Room for `n` more elements after the last one (growing geometrically), to be written in
  // place and then counted with Commit.
  T* Room(size_t n) {
    if (n_ + n > cap_) Reallocate(std::max(n_ + n, cap_ * 2));
    return p_ + n_;
  }
  void Commit(size_t n) { n_ += n; }

 private:
  void Reallocate(size_t n) {
    if (n == 0) {
      std::free(p_);
      p_ = nullptr;
      cap_ = 0;
      return;
    }
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    void* q = std::realloc(p_, n * sizeof(T));
    if (!q) throw std::bad_alloc();
    p_ = static_cast<T*>(q);
    cap_ = n;
  }
  T* p_ = nullptr;
  size_t n_ = 0, cap_ = 0;
};

// The bytes of a text arena.
class TextArena : public PodArray<char> {
 public:
  using PodArray<char>::append;
  void append(std::string_view s) { append(s.data(), s.size()); }
  operator std::string_view() const { return {data(), size()}; }
};

// How a column keeps its values.
enum class StoreKind : uint8_t {
  Boolean,  // 11
  Byte,     // 17
  Int16,    // 2, 16
  Int32,    // 3, 18
  Int64,    // 19, 20, 21
  Single,   // 4
  Double,   // 5, 6, 14, 131
  Date,     // 7, 133, 134, 135 (the serial)
  Text,     // 129, 130, 132, 200-203
  Binary,   // 128, 204, 205
};

// The storage of an ADO type code; false when the code is not one a column may have.
bool KindOfType(int type, StoreKind& kind);
inline bool IsTextKind(StoreKind k) { return k == StoreKind::Text || k == StoreKind::Binary; }
size_t WidthOf(StoreKind k);  // bytes of one fixed-width value (0 for text and binary)

struct StoreColumn {
  ColumnInfo Info;
  StoreKind Kind = StoreKind::Text;
  size_t Width = 0;

  // Sized for the store's Capacity rows (bits and slots past its Rows are zero).
  std::vector<uint64_t> Nulls;   // bit r set: row r is Null
  PodArray<unsigned char> Data;  // fixed-width values, row r at r * Width
  PodArray<uint32_t> Offsets;    // text: where row r's length prefix starts in Arena
  TextArena Arena;               // text: varint length, then the bytes, per value
  int64_t Lo = 0, Hi = 0;  // whole-number columns: the range the type code accepts

  // What the matcher and the scans know of a text column's values as a whole. The store keeps it
  // up to date as texts are stored (NoteText, MarkMoved, Reorder, Widen); readers take it through
  // Stats() only.
  struct TextStats {
    bool AllAscii = true;  // every text stored so far is 7-bit
    bool FoldSafe = true;  // no text holds a character whose case folding is ASCII (Utf8.h)
    bool Ordered = true;   // row texts lie in the arena in row order (no row is moved)

    // A text rewritten in a row other than the last is appended to the arena: that row is
    // "moved" (its text lies out of row order). The texts of the other rows stay in row order, so
    // a search can still run over the whole arena at once and look at the moved rows one by one.
    // ScanKeys (only while some row is moved) are the row starts for mapping an arena position
    // back to its row: a row's offset, or for a moved row the key the row after it had when it
    // moved (at or below that row's key since), so they ascend and no position in a text in row
    // order maps to a moved row. Once too many rows are moved the arena is rewritten in row order.
    std::vector<uint64_t> Moved;  // bit r set: row r is moved (empty while none is)
    uint32_t MovedCount = 0;
    PodArray<uint32_t> ScanKeys;

    bool IsMoved(uint32_t row) const {
      return MovedCount && ((Moved[row >> 6] >> (row & 63)) & 1u);
    }
    // The first moved row from `row` on, or UINT32_MAX.
    uint32_t NextMoved(uint32_t row, uint32_t rows) const;
    // Ascending row starts in the arena (see Moved): the column's offsets while no row is moved.
    const uint32_t* Keys(const PodArray<uint32_t>& offsets) const {
      return MovedCount ? ScanKeys.data() : offsets.data();
    }
    // Back to a column whose texts all lie in row order (no row moved).
    void ClearMoved() {
      Moved.clear();
      MovedCount = 0;
      ScanKeys = PodArray<uint32_t>();
      Ordered = true;
    }
  };
  const TextStats& Stats() const { return stats_; }

  bool IsNull(uint32_t row) const { return (Nulls[row >> 6] >> (row & 63)) & 1u; }

  // Keeps AllAscii and FoldSafe up to date for a text about to be stored.
  void NoteText(std::string_view bytes);
  // AllAscii and FoldSafe from the whole arena at once (a column read back in one piece).
  void NoteArena();

  template <class T>
  T Get(uint32_t row) const {
    T v;
    std::memcpy(&v, Data.data() + static_cast<size_t>(row) * sizeof(T), sizeof(T));
    return v;
  }
  template <class T>
  void Set(uint32_t row, T v) {
    std::memcpy(Data.data() + static_cast<size_t>(row) * sizeof(T), &v, sizeof(T));
  }

  // The bytes of a text value (the row must not be Null).
  std::string_view TextAt(uint32_t row) const {
    LUM_DEBUG_CHECK(!IsNull(row), "the text of a Null row");
    const unsigned char* p = reinterpret_cast<const unsigned char*>(Arena.data()) + Offsets[row];
    uint32_t len = *p & 0x7f;
    if (*p++ & 0x80) {
      int shift = 7;
      for (;;) {
        const unsigned char b = *p++;
        len |= static_cast<uint32_t>(b & 0x7f) << shift;
        if (!(b & 0x80)) break;
        shift += 7;
      }
    }
    return {reinterpret_cast<const char*>(p), len};
  }

  // The value as a number: whole, floating, date serial and Boolean (-1/0) columns alike.
  double NumberAt(uint32_t row) const;

 private:
  friend struct RowStore;
  TextStats stats_;
};

struct RowStore {
  static constexpr uint32_t kFirstCapacity = 8;  // rows the columns are first sized for

  std::vector<StoreColumn> Columns;
  uint32_t Rows = 0;
  uint32_t Capacity = 0;  // rows the columns' arrays are sized for
  uint64_t Version = 0;   // changes with every row added and every value written
  uint64_t Layout;        // unique in the process; a new one whenever the columns change

  // Defines the columns (no rows yet). Fails with 3001 for a type code no column may have.
  explicit RowStore(std::vector<ColumnInfo> columns);
  RowStore(const RowStore&) = delete;
  RowStore& operator=(const RowStore&) = delete;
  RowStore(RowStore&&) = default;

  // Adds a column to a store that has no rows yet (3001 for an unknown type code).
  void AddColumn(ColumnInfo info);
  std::vector<ColumnInfo> ColumnInfos() const;

  int32_t IndexOf(std::string_view name) const;  // without regard to case; -1 when missing

  // Appends a row whose values are all Null; returns its number.
  uint32_t AppendRow();
  // Appends a row for a backend's values: one Put call per column follows, in column order.
  void BeginLoadedRow() {
    if (Rows == Capacity) Grow(Rows + 1);
    ++Rows;
  }
  // Sizes every column's arrays for at least `rows` rows (growing geometrically).
  void Grow(uint32_t rows);
  // Sizes every column's arrays for exactly `rows` rows; Rows becomes `rows`.
  void Resize(uint32_t rows);

  // Writes one value of an existing row. Values are converted to the column's type with the
  // run time's conversions (13, 6, 94 as those raise them); a text longer than the column's
  // defined size fails with -2147217887.
  void Write(uint32_t row, int32_t column, const Variant& value);
  // Write of a text value, without building its Variant.
  void WriteText(uint32_t row, int32_t column, std::string_view text);
  Variant Read(uint32_t row, int32_t column) const;
  // The value's text (ToText of Read) into `out`, a text column's straight from its bytes; false,
  // with `out` untouched, for a Null.
  bool ReadText(uint32_t row, int32_t column, std::string& out) const;

  // Writers for one value of the row being appended (the row is the last one); each converts
  // the backend's value to the column's type without building a Variant. PutNull keeps text
  // offsets ascending, so a row begun by BeginLoadedRow needs no other set-up. A value the
  // column's type cannot hold (a database may keep any value in any column) never fails: the
  // column takes a type that holds it and every value before it (Widen).
  void PutNull(StoreColumn& c);
  void PutInteger(StoreColumn& c, int64_t v);
  void PutReal(StoreColumn& c, double v);
  void PutText(StoreColumn& c, std::string_view v);
  // PutText of a text or binary column (IsTextKind), in one step.
  void PutLoadedText(StoreColumn& c, std::string_view v);
  void PutDate(StoreColumn& c, Date v);
  void PutBoolean(StoreColumn& c, bool v);
  // A date column's serial; one outside the date range (Date::InRange) is stored as Null, the
  // rule for dates from a database. Text that does not read as a date fails with 13 instead.
  void PutSerial(StoreColumn& c, double serial);

  // Converts a column of the row being appended, and every value of the rows before it, to a
  // wider kind: Int64 (type adBigInt) from a narrower whole kind, Double (adDouble) from any
  // number kind, Text (adVarWChar, no defined size) from any kind, the values as their text.
  void Widen(StoreColumn& c, StoreKind to);

  // Frees the spare capacity of every column (after a bulk load); a store sized for no more than
  // kFirstCapacity rows keeps its few spare slots.
  void Compact();

  // Sets the text of a row and clears its null bit: used by the writers above.
  void StoreText(StoreColumn& c, uint32_t row, std::string_view bytes);
  // StoreText for a written value: a text longer than the column's defined size fails first.
  void StoreSizedText(StoreColumn& c, uint32_t row, std::string_view text);

  // The first invariant of the store that does not hold, said in a few words; empty when all do.
  // Each column: arrays sized for Capacity, no Null or moved bit past Rows; a text column's keys
  // ascending, each text inside the arena and (unless moved) before the next row's key, the moved
  // rows counted and never the last, rows in place keyed by their offsets, and AllAscii and
  // FoldSafe true only where the texts bear them out. Debug builds check it after every rewrite
  // of a column.
  std::string BrokenInvariant() const;
  // The same for one column, looking at the texts of its first `rows` rows only (a column being
  // widened while the last row is loaded).
  std::string BrokenInvariant(const StoreColumn& c, uint32_t rows) const;

 private:
  // Sizes one column's arrays for `rows` rows; new slots are zero (not Null, no value).
  static void SizeColumn(StoreColumn& c, uint32_t rows);
  void SetOffset(StoreColumn& c, uint32_t row, uint32_t at);
  // A number rounded into a whole-number column of the row being appended, widening it as needed.
  void PutWholeNumber(StoreColumn& c, uint32_t row, double v);
  void MarkMoved(StoreColumn& c, uint32_t row);
  void Reorder(StoreColumn& c);  // rewrites the arena in row order (no row moved)
};

}  // namespace lum
