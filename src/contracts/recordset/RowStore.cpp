/*
 * Stores a recordset column by column: fixed-width values in one byte array per column, texts and
 * binaries as length-prefixed entries in an arena reached through one offset per row, and Nulls as
 * one bit per row. Loading calls AppendRow for a new row of Nulls, then the Put methods, which
 * fill that last row and may widen the column's type when a value does not fit. Editing goes
 * through Write and WriteText, which take any row, keep the type and raise a failure instead. A
 * text rewritten before the last row goes to the arena's end, so a second, still ascending set of
 * row keys is kept until Reorder restores row order. BrokenInvariant spells out the rules all of
 * this must keep.
 */
#include "contracts/recordset/RowStore.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>

#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/contracts/AdoEnums.h"
#include "base/Utf8.h"
#include "base/debug_checks.h"

namespace lum {
// Maps a type to a kind whose slot holds the range RangeOf gives it: adUnsignedSmallInt reaches
// 65535 and so takes Int32, and adTinyInt takes Int16 because Byte slots are read as unsigned. An
// unknown type leaves `kind` untouched and returns false, which AddColumn turns into a failure.
bool KindOfType(int type, StoreKind& kind) {
  switch (type) {
    case adBoolean:
      kind = StoreKind::Boolean;
      return true;
    case adUnsignedTinyInt:
      kind = StoreKind::Byte;
      return true;
    case adSmallInt:
    case adTinyInt:
      kind = StoreKind::Int16;
      return true;
    case adInteger:
    case adUnsignedSmallInt:
      kind = StoreKind::Int32;
      return true;
    case adUnsignedInt:
    case adBigInt:
    case adUnsignedBigInt:
      kind = StoreKind::Int64;
      return true;
    case adSingle:
      kind = StoreKind::Single;
      return true;
    case adDouble:
    case adCurrency:
    case adDecimal:
    case adNumeric:
      kind = StoreKind::Double;
      return true;
    case adDate:
    case adDBDate:
    case adDBTime:
    case adDBTimeStamp:
      kind = StoreKind::Date;
      return true;
    case adChar:
    case adWChar:
    case adUserDefined:
    case adVarChar:
    case adLongVarChar:
    case adVarWChar:
    case adLongVarWChar:
      kind = StoreKind::Text;
      return true;
    case 128:  // adBinary
    case adVarBinary:
    case adLongVarBinary:
      kind = StoreKind::Binary;
      return true;
    default:
      return false;
  }
}

// A width of 0 marks the kinds of variable length. Elsewhere a test of Width decides whether a
// column lives in Data or in Offsets and Arena.
size_t WidthOf(StoreKind k) {
  switch (k) {
    case StoreKind::Boolean:
    case StoreKind::Byte:
      return 1;
    case StoreKind::Int16:
      return 2;
    case StoreKind::Int32:
    case StoreKind::Single:
      return 4;
    case StoreKind::Int64:
    case StoreKind::Double:
    case StoreKind::Date:
      return 8;
    case StoreKind::Text:
    case StoreKind::Binary:
      return 0;
  }
  return 0;
}

// Does not look at the null bit, so callers test IsNull first. True reads as -1, the number
// PutBoolean stores for it. An Int64 beyond 2^53 is rounded here, so Widen reads that kind
// directly.
double StoreColumn::NumberAt(uint32_t row) const {
  switch (Kind) {
    case StoreKind::Boolean:
      return Get<uint8_t>(row) ? -1.0 : 0.0;
    case StoreKind::Byte:
      return Get<uint8_t>(row);
    case StoreKind::Int16:
      return Get<int16_t>(row);
    case StoreKind::Int32:
      return Get<int32_t>(row);
    case StoreKind::Int64:
      return static_cast<double>(Get<int64_t>(row));
    case StoreKind::Single:
      return Get<float>(row);
    case StoreKind::Double:
    case StoreKind::Date:
      return Get<double>(row);
    case StoreKind::Text:
    case StoreKind::Binary:
      break;
  }
  return 0;
}

namespace {

// The whole-number range a column of this type code accepts.
void RangeOf(int type, int64_t& lo, int64_t& hi) {
  // The range can be narrower than the slot: 70000 fits the Int32 slot of an adUnsignedSmallInt
  // column but not its range. The load methods test the range, not the slot, to decide on
  // widening.
  switch (type) {
    case adTinyInt:
      lo = -128, hi = 127;
      return;
    case adUnsignedTinyInt:
      lo = 0, hi = 255;
      return;
    case adSmallInt:
      lo = -32768, hi = 32767;
      return;
    case adUnsignedSmallInt:
      lo = 0, hi = 65535;
      return;
    case adInteger:
      lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
      return;
    case adUnsignedInt:
      lo = 0, hi = 4294967295LL;
      return;
    case adUnsignedBigInt:
      lo = 0, hi = std::numeric_limits<int64_t>::max();
      return;
    default:
      lo = std::numeric_limits<int64_t>::min(), hi = std::numeric_limits<int64_t>::max();
  }
}

// Rounds halves to even, as the run time's whole-number conversions do.
int64_t WholeOf(const StoreColumn& c, double d) { return RoundToWhole(d, c.Lo, c.Hi); }

// Casts without a check: the value must already lie within Lo..Hi. The kind is looked up at the
// call, so after Widen the value goes into the new, wider slot. The null bit is left to the
// caller.
void PutWhole(StoreColumn& c, uint32_t row, int64_t v) {
  switch (c.Kind) {
    case StoreKind::Byte:
      c.Set<uint8_t>(row, static_cast<uint8_t>(v));
      break;
    case StoreKind::Int16:
      c.Set<int16_t>(row, static_cast<int16_t>(v));
      break;
    case StoreKind::Int32:
      c.Set<int32_t>(row, static_cast<int32_t>(v));
      break;
    case StoreKind::Int64:
      c.Set<int64_t>(row, v);
      break;
    default:
      break;
  }
}

bool IsWholeKind(StoreKind k) {
  return k == StoreKind::Byte || k == StoreKind::Int16 || k == StoreKind::Int32 ||
         k == StoreKind::Int64;
}

void SetNull(StoreColumn& c, uint32_t row, bool null) {
  // Row 70 is bit 6 of word 1: 70 >> 6 is 1 and 70 & 63 is 6.
  uint64_t& w = c.Nulls[row >> 6];
  const uint64_t bit = uint64_t{1} << (row & 63);
  w = null ? (w | bit) : (w & ~bit);
}

inline void ClearNull(StoreColumn& c, uint32_t row) {
  c.Nulls[row >> 6] &= ~(uint64_t{1} << (row & 63));
}

}  // namespace

namespace {

// Appends a text's entry to an arena: the length prefix (at most 5 bytes for 32 bits), then the
// bytes, written in place.
void AppendEntry(TextArena& arena, std::string_view bytes) {
  // Takes room for the longest prefix, then commits only what was written. A length of 300 becomes
  // the two bytes 0xAC 0x02: the low seven bits (44) with the high bit set, then 300 >> 7 = 2.
  char* to = arena.Room(5 + bytes.size());
  auto len = static_cast<uint32_t>(bytes.size());
  size_t n = 0;
  // Runs at least once, so an empty text still has an entry, a single zero byte. A row is Null by
  // its bit, never by a length of 0.
  do {
    unsigned char b = len & 0x7f;
    len >>= 7;
    if (len) b |= 0x80;
    to[n++] = static_cast<char>(b);
  } while (len);
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!bytes.empty()) std::memcpy(to + n, bytes.data(), bytes.size());
  arena.Commit(n + bytes.size());
}

// RoundToWhole's rounding (halves to even) without its failure: whether `d` rounds to a whole
// number in [lo, hi], that number in `out`.
bool RoundsToWhole(double d, int64_t lo, int64_t hi, int64_t& out) {
  if (!std::isfinite(d)) return false;
  const double r = std::nearbyint(d);
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  if (r < -9223372036854775808.0 || r >= 9223372036854775808.0) return false;
  // Written even when the range test below fails, so `out` counts only when the result is true.
  out = static_cast<int64_t>(r);
  return out >= lo && out <= hi;
}

// The number a text reads as (as the store's conversions read it), or false when it reads as none
// or as one beyond a double.
bool ReadNumber(std::string_view text, double& out) {
  // The plain reader goes first to spare the costlier parse. Of ParseNumber's failures only a
  // mismatch and an overflow mean "not a number"; any other is passed on.
  if (ReadPlainNumber(text, out)) return true;
  try {
    out = ParseNumber(text);
    return true;
  } catch (const Failure& f) {
    if (f.Number() != err::TypeMismatch && f.Number() != err::Overflow) throw;
    return false;
  }
}

}  // namespace

namespace {

// One counter serves all stores, so a layout number kept from one store cannot match another's.
// Only uniqueness matters, hence the relaxed order.
uint64_t NewLayout() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

RowStore::RowStore(std::vector<ColumnInfo> columns) : Layout(NewLayout()) {
  Columns.reserve(columns.size());
  for (auto& info : columns) AddColumn(std::move(info));
}

// Sizes one column's arrays for `rows` rows; new slots are zero (not Null, no value).
void RowStore::SizeColumn(StoreColumn& c, uint32_t rows) {
  // Rounds up to whole words: 64 rows take one word, 65 take two.
  c.Nulls.resize((static_cast<size_t>(rows) + 63) / 64);
  if (c.Width) {
    c.Data.resize(static_cast<size_t>(rows) * c.Width);
    return;
  }
  c.Offsets.resize(rows);
  // Moved and ScanKeys are in use only while some row is moved, and must then grow with the other
  // arrays. Otherwise MarkMoved builds them when first needed.
  if (c.stats_.MovedCount) {
    c.stats_.Moved.resize(c.Nulls.size());
    c.stats_.ScanKeys.resize(rows);
  }
}

void RowStore::AddColumn(ColumnInfo info) {
  StoreColumn c;
  // An unknown type is refused before Columns is touched. The name is read here, ahead of the move
  // of `info` below.
  if (!KindOfType(info.Type, c.Kind))
    RaiseWith(err::BadArguments,
              "column " + info.Name + " has the unknown data type " + std::to_string(info.Type));
  c.Width = WidthOf(c.Kind);
  RangeOf(info.Type, c.Lo, c.Hi);
  c.Info = std::move(info);
  // Sized for Capacity rather than Rows, so that the new column has as much room as the others and
  // AppendRow can index it without a check.
  SizeColumn(c, Capacity);
  // Columns are appended one by one: room for a few at once spares a move of them all per column.
  if (Columns.size() == Columns.capacity())
    Columns.reserve(std::max<size_t>(8, Columns.size() * 2));
  // May move the whole vector: a StoreColumn reference held across AddColumn is no longer valid.
  Columns.push_back(std::move(c));
  Layout = NewLayout();
}

std::vector<ColumnInfo> RowStore::ColumnInfos() const {
  std::vector<ColumnInfo> out;
  out.reserve(Columns.size());
  for (const auto& c : Columns) out.push_back(c.Info);
  return out;
}

// An exact spelling wins over an earlier column that differs only in case: with columns "id" and
// "ID", looking up "ID" gives 1, while "Id" gives 0. Among equal names the first is found, and -1
// means none.
int32_t RowStore::IndexOf(std::string_view name) const {
  // Callers mostly spell a name as the column does: a byte comparison finds it without folding.
  for (size_t i = 0; i < Columns.size(); ++i)
    if (Columns[i].Info.Name == name) return static_cast<int32_t>(i);
  for (size_t i = 0; i < Columns.size(); ++i)
    if (EqualsNoCase(Columns[i].Info.Name, name)) return static_cast<int32_t>(i);
  return -1;
}

uint32_t RowStore::AppendRow() {
  // Stops early enough that `row + 1` cannot wrap and that no row is ever numbered UINT32_MAX,
  // which NextMoved returns for "none".
  if (Rows == std::numeric_limits<uint32_t>::max() - 1) Raise(err::Overflow, "Too many rows.");
  const uint32_t row = Rows;
  // Must come before the loop, which writes into the null words and offsets of the new row.
  if (row == Capacity) Grow(row + 1);
  for (auto& c : Columns) {
    c.Nulls[row >> 6] |= uint64_t{1} << (row & 63);
    if (!c.Width) SetOffset(c, row, static_cast<uint32_t>(c.Arena.size()));  // keeps them ascending
  }
  ++Rows;
  ++Version;
  return row;
}

// Changes the room only; Rows stays as it is. The sums are done in 64 bits: a capacity of
// 3,000,000,000 doubles to 6,000,000,000 without wrapping and is then capped at 4,294,967,295.
void RowStore::Grow(uint32_t rows) {
  if (rows <= Capacity) return;
  // Most results of a form load hold one row or a few: a small first size keeps their columns
  // from each taking and clearing room for hundreds of rows.
  const uint64_t doubled = std::max<uint64_t>(uint64_t{Capacity} * 2, kFirstCapacity);
  const auto cap = static_cast<uint32_t>(
      std::min<uint64_t>(std::max<uint64_t>(doubled, rows), std::numeric_limits<uint32_t>::max()));
  for (auto& c : Columns) SizeColumn(c, cap);
  Capacity = cap;
}

// Unlike Grow this sets the row count as well. Rows it adds are zero slots that are not Null, and
// in a text column they have no entry yet, so the caller must supply offsets and arena before
// reading them.
void RowStore::Resize(uint32_t rows) {
  for (auto& c : Columns) SizeColumn(c, rows);
  Capacity = rows;
  Rows = rows;
}

void RowStore::StoreText(StoreColumn& c, uint32_t row, std::string_view bytes) {
  // Offsets are 32 bits wide, so the arena with this entry and its longest prefix of 5 bytes must
  // stay within them. Raised before anything changes, so the row keeps its old value.
  if (bytes.size() > std::numeric_limits<uint32_t>::max() ||
      c.Arena.size() + bytes.size() + 5 > std::numeric_limits<uint32_t>::max())
    Raise(err::Overflow, "The text of column " + c.Info.Name + " does not fit in memory.");
  // The row holds a text from here on: a rewrite of the arena below (MarkMoved) must keep it.
  ClearNull(c, row);
  c.NoteText(bytes);
  // The offset is the arena's size before the entry is added. The row's former entry is not
  // reused: its bytes stay behind until the arena is rewritten.
  SetOffset(c, row, static_cast<uint32_t>(c.Arena.size()));
  AppendEntry(c.Arena, bytes);
  // An entry for the last row is in row order where it stands; one for an earlier row lies behind
  // the texts of later rows.
  if (row + 1 != Rows) MarkMoved(c, row);
}

void RowStore::PutLoadedText(StoreColumn& c, std::string_view v) {
  const uint32_t row = Rows - 1;
  const size_t at = c.Arena.size();
  // While a result loads no row is moved; anything else, and a text too long, go the long way.
  if (c.stats_.MovedCount || v.size() > std::numeric_limits<uint32_t>::max() - 5 - at)
    return StoreText(c, row, v);
  ClearNull(c, row);
  if (c.Kind == StoreKind::Text && !AsciiBytes(v)) c.NoteText(v);
  // Written without SetOffset: with no moved row there are no ScanKeys to keep in step.
  c.Offsets[row] = static_cast<uint32_t>(at);
  AppendEntry(c.Arena, v);
}

// Records where a row's text starts, in ScanKeys too while they are in use. For a row before the
// last, the key is out of order until StoreText calls MarkMoved right afterwards.
void RowStore::SetOffset(StoreColumn& c, uint32_t row, uint32_t at) {
  c.Offsets[row] = at;
  if (c.stats_.MovedCount) c.stats_.ScanKeys[row] = at;
  // The last row's text goes at the arena's end, at or after every key before it.
  LUM_DEBUG_CHECK(row + 1 < Rows || row == 0 || c.Stats().Keys(c.Offsets)[row - 1] <= at,
                  "row keys ascending");
}

// The first moved row from `row` on and below `rows`, or UINT32_MAX when there is none. It skips
// 64 rows at a time where no bit is set.
uint32_t StoreColumn::TextStats::NextMoved(uint32_t row, uint32_t rows) const {
  if (!MovedCount || row >= rows) return UINT32_MAX;
  size_t w = row >> 6;
  // Drops the bits of rows before the start: for row 70 the mask clears bits 0 to 5 of word 1. If
  // bit 16 is then the lowest one set, the answer is 64 + 16 = 80.
  uint64_t bits = Moved[w] & (~uint64_t{0} << (row & 63));
  const size_t words = (static_cast<size_t>(rows) + 63) / 64;
  while (!bits) {
    if (++w >= words) return UINT32_MAX;
    bits = Moved[w];
  }
  const auto r = static_cast<uint32_t>(w * 64 + static_cast<size_t>(__builtin_ctzll(bits)));
  // The last word also covers rows from `rows` on, so a bit found there can lie past the limit.
  return r < rows ? r : UINT32_MAX;
}

// Keeps the keys ascending after a row's text went to the arena's end. With offsets 0, 10, 20 and
// row 1 rewritten at 30, the offsets become 0, 30, 20 and the keys 0, 20, 20. Reading a text uses
// the offset; mapping an arena position back to a row uses the key.
void RowStore::MarkMoved(StoreColumn& c, uint32_t row) {
  // Up to the first moved row the offsets themselves are the keys, so the keys start as a copy of
  // them.
  if (!c.stats_.MovedCount) {
    c.stats_.Moved.assign(c.Nulls.size(), 0);
    c.stats_.ScanKeys = c.Offsets;
  }
  uint64_t& w = c.stats_.Moved[row >> 6];
  const uint64_t bit = uint64_t{1} << (row & 63);
  // A row rewritten again is already marked: counting it twice would break the match between
  // MovedCount and the bits.
  if (!(w & bit)) {
    w |= bit;
    ++c.stats_.MovedCount;
    c.stats_.Ordered = false;
  }
  // Below the next row's start, so that no position is mapped to this row. The row after a moved
  // one is never the last row rewritten here, and keys only grow, so the keys stay ascending.
  LUM_DEBUG_CHECK(row + 1 < Rows, "a moved row is not the last one");
  c.stats_.ScanKeys[row] = c.stats_.ScanKeys[row + 1];
  LUM_DEBUG_CHECK(row == 0 || c.stats_.ScanKeys[row - 1] <= c.stats_.ScanKeys[row],
                  "row keys ascending around a moved row");
  // Many moved rows make every search look at each of them: put the texts back in row order.
  if (c.stats_.MovedCount > std::max<uint32_t>(64, Rows / 16)) Reorder(c);
}

// Copies the entries of rows that are not Null into a new arena in row order, which also drops the
// bytes left by overwritten texts and by rows since set to Null. Views into the old arena do not
// survive this, so a text got from TextAt must not be held across a write.
void RowStore::Reorder(StoreColumn& c) {
  TextArena arena;
  arena.reserve(c.Arena.size());
  for (uint32_t r = 0; r < Rows; ++r) {
    // A Null row gets the place where the next entry will start, so the offsets ascend across it
    // too.
    const uint32_t at = static_cast<uint32_t>(arena.size());
    if (!c.IsNull(r)) {
      const std::string_view t = c.TextAt(r);
      const char* entry = c.Arena.data() + c.Offsets[r];
      // Takes the entry from its prefix to the text's end as it stands, so no length is encoded
      // anew.
      arena.append(entry, static_cast<size_t>(t.data() + t.size() - entry));
    }
    c.Offsets[r] = at;
  }
  c.Arena = std::move(arena);
  c.stats_.ClearMoved();
  LUM_DEBUG_CHECK(BrokenInvariant(c, Rows).empty(), "a column rewritten in row order");
}

namespace {

// The text entry at `at` in an arena of `size` bytes: whether its length prefix and bytes lie
// inside, and where it ends.
bool EntryInside(const char* arena, size_t size, size_t at, size_t& end, std::string_view& text) {
  uint64_t len = 0;
  for (int shift = 0;; shift += 7) {
    // Allows prefix bytes at shifts 0, 7, 14, 21 and 28; a sixth byte means a damaged prefix.
    if (at >= size || shift > 28) return false;
    const auto b = static_cast<unsigned char>(arena[at++]);
    len |= static_cast<uint64_t>(b & 0x7f) << shift;
    if (!(b & 0x80)) break;
  }
  // `at` is at most `size` here, so the subtraction cannot wrap, whereas adding `len` to `at`
  // first might on a small size_t.
  if (len > size - at) return false;
  text = std::string_view(arena + at, static_cast<size_t>(len));
  end = at + static_cast<size_t>(len);
  return true;
}

bool BitSet(const std::vector<uint64_t>& bits, uint32_t r) {
  return (bits[r >> 6] >> (r & 63)) & 1u;
}

}  // namespace

std::string RowStore::BrokenInvariant() const {
  for (const StoreColumn& c : Columns) {
    std::string broken = BrokenInvariant(c, Rows);
    if (!broken.empty()) return broken;
  }
  return {};
}

// Names the first broken rule, or returns an empty text. `rows` may be less than Rows: Widen
// leaves out the row being loaded, which has no value yet. The array sizes are checked first
// because the loops below index by them.
std::string RowStore::BrokenInvariant(const StoreColumn& c, uint32_t rows) const {
  const std::string column = "column " + c.Info.Name + ": ";
  const size_t words = (static_cast<size_t>(Capacity) + 63) / 64;
  if (Rows > Capacity || rows > Rows) return column + "more rows than room";
  if (c.Nulls.size() != words) return column + "null bits not sized for the capacity";
  if (c.Width ? c.Data.size() != static_cast<size_t>(Capacity) * c.Width
              : c.Offsets.size() != Capacity)
    return column + "values not sized for the capacity";
  for (uint32_t r = Rows; r < Capacity; ++r)
    if (BitSet(c.Nulls, r)) return column + "a null bit past the last row";
  if (c.Width) return {};

  const StoreColumn::TextStats& st = c.Stats();
  if (st.Ordered != (st.MovedCount == 0)) return column + "Ordered while rows are moved";
  if (st.MovedCount) {
    if (st.Moved.size() != words || st.ScanKeys.size() != Capacity)
      return column + "moved rows not sized for the capacity";
    size_t count = 0;
    for (uint64_t w : st.Moved) count += static_cast<size_t>(__builtin_popcountll(w));
    if (count != st.MovedCount) return column + "moved rows miscounted";
    for (uint32_t r = Rows; r < Capacity; ++r)
      if (BitSet(st.Moved, r)) return column + "a moved bit past the last row";
  }
  // A column of ASCII texts has no character beyond ASCII that could fold into it, so the first
  // flag implies the second. NoteText keeps this by clearing AllAscii before it looks at FoldSafe.
  if (st.AllAscii && !st.FoldSafe) return column + "AllAscii without FoldSafe";

  const uint32_t* keys = st.Keys(c.Offsets);
  const size_t size = c.Arena.size();
  for (uint32_t r = 0; r < rows; ++r) {
    if (r + 1 < rows && keys[r] > keys[r + 1]) return column + "row keys not ascending";
    if (keys[r] > size) return column + "a row key past the arena";
    const bool moved = st.IsMoved(r);
    // A moved row takes its key from the row after it, so the last row cannot be one.
    if (moved && r + 1 >= Rows) return column + "the last row moved";
    if (st.MovedCount && !moved && st.ScanKeys[r] != c.Offsets[r])
      return column + "a row in place not keyed by its offset";
    // A Null row's offset need not point at an entry; only its key has to be in order.
    if (c.IsNull(r)) continue;
    size_t end;
    std::string_view text;
    if (!EntryInside(c.Arena.data(), size, c.Offsets[r], end, text))
      return column + "a text outside the arena";
    // Ending before the next key is allowed, since overwritten texts leave gaps.
    if (!moved && r + 1 < rows && end > keys[r + 1])
      return column + "a text in place reaching past the next row's key";
    if (c.Kind != StoreKind::Text) continue;
    if (st.AllAscii && !AsciiBytes(text)) return column + "AllAscii with a text beyond ASCII";
    if (st.FoldSafe && HasCharFoldingToAscii(text))
      return column + "FoldSafe with a text folding to ASCII";
  }
  return {};
}

// Only ever clears the flags. Overwriting the one text beyond ASCII does not set them again, so a
// cleared flag means "may contain", not "contains".
void StoreColumn::NoteText(std::string_view bytes) {
  if (Kind != StoreKind::Text || AsciiBytes(bytes)) return;
  stats_.AllAscii = false;
  if (stats_.FoldSafe && HasCharFoldingToAscii(bytes)) stats_.FoldSafe = false;
}

// Judges all texts at once from the raw arena. An arena of pure ASCII leaves both flags as they
// were.
void StoreColumn::NoteArena() {
  // Length prefixes of long texts have high bits too, so they may clear a flag that the texts
  // alone would leave set: that only costs speed.
  if (Kind != StoreKind::Text || AsciiBytes(Arena)) return;
  stats_.AllAscii = false;
  stats_.FoldSafe = !HasCharFoldingToAscii(Arena);
}

void RowStore::Write(uint32_t row, int32_t column, const Variant& v) {
  StoreColumn& c = Columns[static_cast<size_t>(column)];
  // Counted before the conversion, so a value that is refused below also advances the version.
  ++Version;
  if (v.IsNull() || v.IsEmpty()) {
    // Only the bit changes. The old slot or text entry stays in place, and with it the row's key.
    SetNull(c, row, true);
    return;
  }
  switch (c.Kind) {
    case StoreKind::Boolean:
      c.Set<uint8_t>(row, ToBoolean(v) ? 1 : 0);
      break;
    case StoreKind::Byte:
    case StoreKind::Int16:
    case StoreKind::Int32:
    case StoreKind::Int64:
      // Raises a failure when the rounded value is outside Lo..Hi, where loading would widen the
      // column. The cell then keeps its old value.
      PutWhole(c, row, WholeOf(c, ToDouble(v)));
      break;
    case StoreKind::Single:
      c.Set<float>(row, ToSingle(v));
      break;
    case StoreKind::Double:
      c.Set<double>(row, ToDouble(v));
      break;
    case StoreKind::Date:
      c.Set<double>(row, ToDate(v).Serial());
      break;
    case StoreKind::Text:
    case StoreKind::Binary: {
      // A text value is stored from its own bytes; any other is written as its text first.
      std::string converted;
      // `converted` is declared outside the call so that the view passed on still has its bytes
      // while they are stored.
      if (!v.IsText()) converted = ToText(v);
      StoreSizedText(c, row, v.IsText() ? std::string_view(v.Text()) : converted);
      break;
    }
  }
  SetNull(c, row, false);
}

void RowStore::WriteText(uint32_t row, int32_t column, std::string_view text) {
  StoreColumn& c = Columns[static_cast<size_t>(column)];
  if (c.Kind != StoreKind::Text && c.Kind != StoreKind::Binary) {
    // Write counts the version itself, so this path must not count it as well.
    Write(row, column, Variant(text));
    return;
  }
  ++Version;
  StoreSizedText(c, row, text);
  SetNull(c, row, false);
}

void RowStore::StoreSizedText(StoreColumn& c, uint32_t row, std::string_view text) {
  // A text has no more characters than bytes: only a longer one needs counting.
  const auto defined = static_cast<size_t>(c.Info.DefinedSize);
  // A defined size of 0 or less sets no limit. With a size of 5, "héllo" is 6 bytes in UTF-8 but 5
  // characters and is accepted; a binary column counts bytes. The Put methods bypass this check,
  // so loaded texts may be longer.
  if (c.Info.DefinedSize > 0 && text.size() > defined &&
      (c.Kind == StoreKind::Text ? CodePoints(text) : text.size()) > defined)
    RaiseWith(err::MultipleStepErrors, "The value is longer than the " +
                                           std::to_string(c.Info.DefinedSize) +
                                           " characters of column " + c.Info.Name + ".");
  StoreText(c, row, text);
}

// A Null returns false and leaves `out` unchanged, so callers must test the result.
bool RowStore::ReadText(uint32_t row, int32_t column, std::string& out) const {
  const StoreColumn& c = Columns[static_cast<size_t>(column)];
  if (c.IsNull(row)) return false;
  if (c.Kind == StoreKind::Text || c.Kind == StoreKind::Binary)
    out.assign(c.TextAt(row));
  else
    out = ToText(Read(row, column));
  return true;
}

Variant RowStore::Read(uint32_t row, int32_t column) const {
  const StoreColumn& c = Columns[static_cast<size_t>(column)];
  if (c.IsNull(row)) return Variant(Null);
  switch (c.Kind) {
    case StoreKind::Boolean:
      return Variant(c.Get<uint8_t>(row) != 0);
    case StoreKind::Byte:
      return Variant(c.Get<uint8_t>(row));
    case StoreKind::Int16:
      return Variant(c.Get<int16_t>(row));
    case StoreKind::Int32:
      return Variant(c.Get<int32_t>(row));
    case StoreKind::Int64:
      // Handed out as a double, so a number beyond 2^53 can lose its last digits: 9007199254740993
      // reads as 9007199254740992.
      return Variant(static_cast<double>(c.Get<int64_t>(row)));
    case StoreKind::Single:
      return Variant(c.Get<float>(row));
    case StoreKind::Double:
      return Variant(c.Get<double>(row));
    case StoreKind::Date:
      return Variant(Date(c.Get<double>(row)));
    case StoreKind::Text:
    case StoreKind::Binary:
      return Variant(std::string(c.TextAt(row)));
  }
  return Variant(Null);
}

// Like the other Put methods this works on the last row, so AppendRow must have been called:
// without rows, Rows - 1 would wrap. The offset moves to the arena's end to keep the keys
// ascending.
void RowStore::PutNull(StoreColumn& c) {
  const uint32_t row = Rows - 1;
  c.Nulls[row >> 6] |= uint64_t{1} << (row & 63);
  if (!c.Width) SetOffset(c, row, static_cast<uint32_t>(c.Arena.size()));
}

void RowStore::PutInteger(StoreColumn& c, int64_t v) {
  const uint32_t row = Rows - 1;
  switch (c.Kind) {
    case StoreKind::Boolean:
      c.Set<uint8_t>(row, v != 0);
      break;
    case StoreKind::Byte:
    case StoreKind::Int16:
    case StoreKind::Int32:
    case StoreKind::Int64:
      // Widening comes first because PutWhole casts to the slot's width. 70000 in an
      // adUnsignedSmallInt column turns it into adBigInt.
      if (v < c.Lo || v > c.Hi) Widen(c, StoreKind::Int64);
      PutWhole(c, row, v);
      break;
    case StoreKind::Single:
      c.Set<float>(row, static_cast<float>(v));
      break;
    case StoreKind::Double:
      c.Set<double>(row, static_cast<double>(v));
      break;
    case StoreKind::Date:
      // PutSerial sets or clears the null bit itself. Going on to ClearNull below would turn a
      // Null it stored into a value.
      return PutSerial(c, static_cast<double>(v));
    case StoreKind::Text:
    case StoreKind::Binary: {
      char buf[24];
      auto r = std::to_chars(buf, buf + sizeof buf, v);
      StoreText(c, row, std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
      break;
    }
  }
  ClearNull(c, row);
}

void RowStore::PutReal(StoreColumn& c, double v) {
  const uint32_t row = Rows - 1;
  switch (c.Kind) {
    case StoreKind::Boolean:
      c.Set<uint8_t>(row, v != 0);
      break;
    case StoreKind::Byte:
    case StoreKind::Int16:
    case StoreKind::Int32:
    case StoreKind::Int64:
      PutWholeNumber(c, row, v);
      break;
    case StoreKind::Single:
      // Only a finite number too large for a float widens the column; infinities and NaN have a
      // float form of their own.
      if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max()) {
        Widen(c, StoreKind::Double);
        c.Set<double>(row, v);
        break;
      }
      c.Set<float>(row, static_cast<float>(v));
      break;
    case StoreKind::Double:
      c.Set<double>(row, v);
      break;
    case StoreKind::Date:
      return PutSerial(c, v);
    case StoreKind::Text:
    case StoreKind::Binary:
      StoreText(c, row, NumberText(v));
      break;
  }
  ClearNull(c, row);
}

void RowStore::PutText(StoreColumn& c, std::string_view v) {
  const uint32_t row = Rows - 1;
  switch (c.Kind) {
    case StoreKind::Text:
    case StoreKind::Binary:
      StoreText(c, row, v);
      break;
    case StoreKind::Boolean:
    case StoreKind::Date: {
      // A text that reads as no value of the type is kept as text (see Widen).
      uint8_t b = 0;
      double serial = 0;
      try {
        if (c.Kind == StoreKind::Boolean)
          b = ParseBoolean(v) ? 1 : 0;
        else
          serial = ParseDate(v).Serial();
      } catch (const Failure& f) {
        // Only "not such a value" and "out of range" lead to widening; other failures are passed
        // on.
        if (f.Number() != err::TypeMismatch && f.Number() != err::Overflow) throw;
        Widen(c, StoreKind::Text);
        StoreText(c, row, v);
        break;
      }
      if (c.Kind == StoreKind::Boolean)
        c.Set<uint8_t>(row, b);
      else
        c.Set<double>(row, serial);
      break;
    }
    default: {
      double d;
      // Backends write numbers with "."; else the regional form; a text that reads as no number
      // is kept as text.
      if (!ReadNumber(v, d)) {
        Widen(c, StoreKind::Text);
        StoreText(c, row, v);
        break;
      }
      // `d` may already have lost digits, so the text is read once more as an integer.
      // "9007199254740993" is kept exactly, while for "12.5" from_chars stops at the point and
      // PutWholeNumber rounds `d` to 12. Digits beyond 64 bits fail here as well and end up as a
      // double.
      if (IsWholeKind(c.Kind)) {
        int64_t whole;
        const std::string_view t = Trim(v);
        auto r = std::from_chars(t.data(), t.data() + t.size(), whole);
        // Whole numbers beyond 2^53 keep every digit when they are written as such.
        if (r.ec == std::errc() && r.ptr == t.data() + t.size()) {
          if (whole < c.Lo || whole > c.Hi) Widen(c, StoreKind::Int64);
          PutWhole(c, row, whole);
        } else {
          PutWholeNumber(c, row, d);
        }
      } else if (c.Kind == StoreKind::Single &&
                 !(std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())) {
        c.Set<float>(row, static_cast<float>(d));
      } else {
        // A Single column gets here only with a finite number beyond a float's range.
        if (c.Kind == StoreKind::Single) Widen(c, StoreKind::Double);
        c.Set<double>(row, d);
      }
    }
  }
  ClearNull(c, row);
}

// Tries the column's own range, then 64 bits, then a double. In an adSmallInt column 12.5 is
// stored as 12, 40000.5 rounds to 40000 and widens to Int64, and 1e20 or NaN widens to Double and
// is kept unrounded.
void RowStore::PutWholeNumber(StoreColumn& c, uint32_t row, double v) {
  int64_t w;
  if (!RoundsToWhole(v, c.Lo, c.Hi, w)) {
    if (!RoundsToWhole(v, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
                       w)) {
      Widen(c, StoreKind::Double);
      c.Set<double>(row, v);
      return;
    }
    Widen(c, StoreKind::Int64);
  }
  PutWhole(c, row, w);
}

// Rewrites the rows loaded so far in a wider kind; the caller must then store the last row's
// value. `c` has to be an element of Columns, since its index is worked out from its address. Null
// bits are not touched, so Null rows stay Null. The new arrays are built aside because the old
// values are still read through the old Kind and Data.
void RowStore::Widen(StoreColumn& c, StoreKind to) {
  const uint32_t before = Rows - 1;  // the rows with a value here; the last one is being loaded
  const auto column = static_cast<int32_t>(&c - Columns.data());
  ColumnInfo& info = c.Info;
  if (to == StoreKind::Text) {
    PodArray<uint32_t> offsets;
    offsets.resize(Capacity);
    TextArena arena;
    bool ascii = true, foldSafe = true;
    char digits[24];
    for (uint32_t r = 0; r < before; ++r) {
      // Set before the Null test so that Null rows get ascending offsets too.
      offsets[r] = static_cast<uint32_t>(arena.size());
      if (c.IsNull(r)) continue;
      std::string text;
      // Whole numbers are written from the integer: Read would pass an Int64 through a double and
      // could change its last digits.
      if (IsWholeKind(c.Kind)) {
        const int64_t v =
            c.Kind == StoreKind::Int64 ? c.Get<int64_t>(r) : static_cast<int64_t>(c.NumberAt(r));
        const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        text.assign(digits, static_cast<size_t>(end - digits));
      } else {
        text = ToText(Read(r, column));
      }
      if (!AsciiBytes(text)) {
        ascii = false;
        if (HasCharFoldingToAscii(text)) foldSafe = false;
      }
      AppendEntry(arena, text);
    }
    offsets[before] = static_cast<uint32_t>(arena.size());
    c.Data = PodArray<unsigned char>();
    c.Offsets = std::move(offsets);
    c.Arena = std::move(arena);
    // The column had no texts before, so the flags are set from those just written, not merely
    // narrowed.
    c.stats_.AllAscii = ascii;
    c.stats_.FoldSafe = foldSafe;
    c.stats_.ClearMoved();
    info.Type = adVarWChar;
    // A size of 0 lifts the length limit for later edits, as the old size was that of a
    // fixed-width value.
    info.DefinedSize = 0;
    info.Precision = info.NumericScale = 0;
    info.Attributes &= ~adFldFixed;
    // Set here already because the check below chooses its rules by Kind and Width.
    c.Kind = to;
    c.Width = 0;
    LUM_DEBUG_CHECK(BrokenInvariant(c, before).empty(), "a column widened to text");
  } else {
    const size_t width = WidthOf(to);
    PodArray<unsigned char> data;
    data.resize(static_cast<size_t>(Capacity) * width);
    for (uint32_t r = 0; r < before; ++r) {
      if (c.IsNull(r)) continue;
      unsigned char* at = data.data() + static_cast<size_t>(r) * width;
      if (to == StoreKind::Int64) {
        // Int64 to Int64 does occur: a negative number in an adUnsignedInt or adUnsignedBigInt
        // column needs only the new type and range, and the values are copied unchanged.
        const int64_t v =
            c.Kind == StoreKind::Int64 ? c.Get<int64_t>(r) : static_cast<int64_t>(c.NumberAt(r));
        std::memcpy(at, &v, sizeof v);
      } else {
        const double v = c.NumberAt(r);
        std::memcpy(at, &v, sizeof v);
      }
    }
    c.Data = std::move(data);
    info.Type = to == StoreKind::Int64 ? adBigInt : adDouble;
    info.DefinedSize = static_cast<int32_t>(width);
    // Takes the new type's range, so that the next large value does not widen the column again.
    RangeOf(info.Type, c.Lo, c.Hi);
  }
  c.Kind = to;
  c.Width = WidthOf(to);
}

void RowStore::PutDate(StoreColumn& c, Date v) {
  const uint32_t row = Rows - 1;
  switch (c.Kind) {
    case StoreKind::Date:
      return PutSerial(c, v.Serial());
    case StoreKind::Double:
      c.Set<double>(row, v.Serial());
      break;
    case StoreKind::Text:
    case StoreKind::Binary:
      StoreText(c, row, DateText(v));
      break;
    default:
      // Stores the serial as a number, which a whole-number column rounds. PutReal deals with the
      // null bit, hence the return.
      PutReal(c, v.Serial());
      return;
  }
  ClearNull(c, row);
}

void RowStore::PutSerial(StoreColumn& c, double serial) {
  // A serial outside the range of dates is loaded as Null; it neither fails nor widens the column.
  if (!Date::InRange(serial)) return PutNull(c);
  const uint32_t row = Rows - 1;
  c.Set<double>(row, serial);
  ClearNull(c, row);
}

void RowStore::PutBoolean(StoreColumn& c, bool v) {
  const uint32_t row = Rows - 1;
  switch (c.Kind) {
    case StoreKind::Boolean:
      c.Set<uint8_t>(row, v ? 1 : 0);
      break;
    case StoreKind::Text:
    case StoreKind::Binary:
      StoreText(c, row, v ? "True" : "False");
      break;
    case StoreKind::Byte:
    case StoreKind::Int16:
    case StoreKind::Int32:
    case StoreKind::Int64:
      // True is -1, which columns with a lower limit of 0 cannot hold: loading True into an
      // adUnsignedTinyInt column makes it adBigInt. False is 0 and fits as it is.
      if (v && c.Lo > -1) Widen(c, StoreKind::Int64);
      PutWhole(c, row, v ? -1 : 0);
      break;
    default:
      PutReal(c, v ? -1.0 : 0.0);
      return;
  }
  ClearNull(c, row);
}

void RowStore::Compact() {
  // A result of a few rows has little room to give back: it keeps its arrays as they are.
  if (Capacity <= kFirstCapacity) return;
  // Cuts Capacity down to Rows, so the next AppendRow has to grow the arrays again.
  Resize(Rows);
  // Resizing shortens the arrays, and this gives their spare memory back. The data may move, so
  // pointers and views into a column must be fetched again.
  for (auto& c : Columns) {
    c.Nulls.shrink_to_fit();
    c.Data.shrink_to_fit();
    c.Offsets.shrink_to_fit();
    c.Arena.shrink_to_fit();
  }
  LUM_DEBUG_CHECK(BrokenInvariant().empty(), "a store compacted");
}

}  // namespace lum
