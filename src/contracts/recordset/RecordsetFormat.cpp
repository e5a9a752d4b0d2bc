#include "contracts/recordset/RecordsetFormat.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "lumapp/base/Failure.h"

namespace lum {
namespace {

// Fixed-width values are copied as they lie in memory.
static_assert(std::endian::native == std::endian::little);

constexpr char kMagic[8] = {'L', 'U', 'M', 'R', 'S', 2, 0, 0};
constexpr char kEnd[4] = {'E', 'N', 'D', '!'};
constexpr uint32_t kMaxColumns = 4096;
constexpr uint32_t kMaxName = 65536;

[[noreturn]] void Damaged(const std::string& why) {
  Raise(err::BadArguments, "The stream does not hold a readable saved recordset (" + why + ").");
}

class Reader {
 public:
  Reader(const std::string& bytes, size_t at) : p_(bytes.data()), end_(bytes.size()), at_(at) {}

  size_t Left() const { return end_ - at_; }
  size_t At() const { return at_; }
  const char* Take(size_t n, const char* what) {
    if (n > Left()) Damaged(std::string("truncated in ") + what);
    const char* r = p_ + at_;
    at_ += n;
    return r;
  }
  uint64_t LE(size_t width, const char* what) {
    const auto* b = reinterpret_cast<const unsigned char*>(Take(width, what));
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i) v |= static_cast<uint64_t>(b[i]) << (8 * i);
    return v;
  }
  uint32_t U32(const char* what) { return static_cast<uint32_t>(LE(4, what)); }
  int32_t I32(const char* what) { return static_cast<int32_t>(U32(what)); }
  uint8_t U8(const char* what) { return static_cast<uint8_t>(LE(1, what)); }

 private:
  const char* p_;
  size_t end_, at_;
};

}  // namespace

namespace {

size_t NullWords(size_t rows) { return (rows + 63) / 64; }

// Bytes of a text value as it lies in the arena: its length prefix and the text.
size_t EntrySize(const StoreColumn& c, uint32_t row) {
  const std::string_view t = c.TextAt(row);
  return static_cast<size_t>(t.data() + t.size() - (c.Arena.data() + c.Offsets[row]));
}

// Whether the arena holds exactly the texts of rows 0..rows-1 that are not Null, in row order,
// so that it can be written as it is.
bool DenseArena(const StoreColumn& c, uint32_t rows) {
  if (!c.Stats().Ordered) return false;
  size_t at = 0;
  for (uint32_t r = 0; r < rows; ++r) {
    if (c.IsNull(r)) continue;
    if (c.Offsets[r] != at) return false;
    at += EntrySize(c, r);
  }
  return at == c.Arena.size();
}

}  // namespace

void WriteSavedRows(const RowStore& store, const uint32_t* rows, size_t count, Stream& stream) {
  // All rows in their order: whole columns are copied as they lie in memory.
  const bool whole = !rows && count == store.Rows;
  const size_t words = NullWords(count);
  std::vector<uint8_t> dense(store.Columns.size(), 0);
  std::vector<size_t> textBytes(store.Columns.size(), 0);
  // The exact size first, so that the bytes are written once into a buffer of the right size.
  size_t size = sizeof kMagic + 4 + 4 + sizeof kEnd;
  for (size_t k = 0; k < store.Columns.size(); ++k) {
    const StoreColumn& c = store.Columns[k];
    size += 4 + c.Info.Name.size() + 12 + 2 + words * 8;
    if (c.Width) {
      size += count * c.Width;
      continue;
    }
    dense[k] = whole && DenseArena(c, store.Rows);
    if (dense[k]) {
      textBytes[k] = c.Arena.size();
    } else {
      for (size_t i = 0; i < count; ++i) {
        const uint32_t row = rows ? rows[i] : static_cast<uint32_t>(i);
        if (!c.IsNull(row)) textBytes[k] += EntrySize(c, row);
      }
    }
    size += 8 + textBytes[k];
  }
  std::string out;
  out.reserve(size);  // appended to, never filled twice
  auto le = [&out](uint64_t v, int n) {
    char b[8];
    for (int i = 0; i < n; ++i) b[i] = static_cast<char>(v >> (8 * i));
    out.append(b, static_cast<size_t>(n));
  };
  auto bytes = [&out](const void* src, size_t n) { out.append(static_cast<const char*>(src), n); };
  bytes(kMagic, sizeof kMagic);
  le(store.Columns.size(), 4);
  for (const auto& c : store.Columns) {
    le(c.Info.Name.size(), 4);
    bytes(c.Info.Name.data(), c.Info.Name.size());
    le(static_cast<uint32_t>(c.Info.Type), 4);
    le(static_cast<uint32_t>(c.Info.DefinedSize), 4);
    le(static_cast<uint32_t>(c.Info.Attributes), 4);
    le(c.Info.Precision, 1);
    le(c.Info.NumericScale, 1);
  }
  le(count, 4);
  for (size_t k = 0; k < store.Columns.size(); ++k) {
    const StoreColumn& c = store.Columns[k];
    // Null bits; the bits past the last row stay zero.
    if (whole) {
      if (words) bytes(c.Nulls.data(), (words - 1) * 8);
      if (words)
        le(c.Nulls[words - 1] & (count & 63 ? (uint64_t{1} << (count & 63)) - 1 : ~0ull), 8);
    } else {
      for (size_t w = 0; w < words; ++w) {
        uint64_t bits = 0;
        const size_t end = std::min(count, (w + 1) * 64);
        for (size_t i = w * 64; i < end; ++i)
          bits |= static_cast<uint64_t>(c.IsNull(rows ? rows[i] : static_cast<uint32_t>(i)))
                  << (i & 63);
        le(bits, 8);
      }
    }
    if (c.Width) {  // little-endian, as in memory
      if (whole) {
        bytes(c.Data.data(), count * c.Width);
      } else {
        for (size_t i = 0; i < count; ++i)
          bytes(c.Data.data() + static_cast<size_t>(rows ? rows[i] : i) * c.Width, c.Width);
      }
      continue;
    }
    le(textBytes[k], 8);
    if (dense[k]) {
      bytes(c.Arena.data(), c.Arena.size());
    } else {
      for (size_t i = 0; i < count; ++i) {
        const uint32_t row = rows ? rows[i] : static_cast<uint32_t>(i);
        if (!c.IsNull(row)) bytes(c.Arena.data() + c.Offsets[row], EntrySize(c, row));
      }
    }
  }
  bytes(kEnd, sizeof kEnd);
  const int64_t start = stream.Position();
  if (stream.Size() == 0) {
    stream.Bytes(std::move(out));
    stream.Position(stream.Size());
  } else {
    stream.Write(out);
  }
  stream.SavedAt(start);
}

std::shared_ptr<RowStore> ReadSavedRows(Stream& stream) {
  const std::string& bytes = stream.Bytes();
  // Straight after Save nothing is left at the position: the rows just saved are read.
  int64_t at = stream.Position();
  if (at == stream.Size() && stream.SavedAt() >= 0) at = stream.SavedAt();
  Reader in(bytes, static_cast<size_t>(at));
  if (in.Left() < sizeof kMagic ||
      std::memcmp(in.Take(sizeof kMagic, "the header"), kMagic, sizeof kMagic) != 0)
    Damaged("no recordset header");

  const uint32_t columns = in.U32("the column count");
  if (columns == 0 || columns > kMaxColumns) Damaged("bad column count");
  std::vector<ColumnInfo> infos(columns);
  for (auto& info : infos) {
    const uint32_t len = in.U32("a column name");
    if (len > kMaxName) Damaged("bad column name");
    info.Name.assign(in.Take(len, "a column name"), len);
    info.Type = in.I32("a column type");
    info.DefinedSize = in.I32("a column size");
    info.Attributes = in.I32("column attributes");
    info.Precision = in.U8("column precision");
    info.NumericScale = in.U8("column scale");
    StoreKind kind;
    if (!KindOfType(info.Type, kind)) Damaged("unknown column type");
    if (info.DefinedSize < 0) Damaged("bad column size");
  }
  auto store = std::make_shared<RowStore>(std::move(infos));
  // Names may repeat and may be empty, as the columns of a query may (SELECT n, n; SELECT '').
  auto& cols = store->Columns;

  const uint32_t rows = in.U32("the row count");
  const size_t words = NullWords(rows);
  // Every column takes at least its null bits: check before sizing anything.
  if (rows == UINT32_MAX || words > in.Left() / 8 / columns) Damaged("truncated in the rows");
  uint64_t least = 0;  // null bits, fixed-width values and text sizes
  for (const auto& c : cols) least += words * 8 + (c.Width ? uint64_t{rows} * c.Width : 8);
  if (least > in.Left()) Damaged("truncated in the rows");

  // Each column's arrays are copied straight from the stream (sized for exactly `rows` rows).
  for (auto& c : cols) {
    c.Nulls.resize(words);
    const char* bits = in.Take(words * 8, "the null bits");
    if (words) std::memcpy(c.Nulls.data(), bits, words * 8);
    if (rows & 63) c.Nulls.back() &= (uint64_t{1} << (rows & 63)) - 1;
    if (c.Width) {
      if (rows > in.Left() / c.Width) Damaged("truncated in a column's values");
      const auto* src = reinterpret_cast<const unsigned char*>(
          in.Take(static_cast<size_t>(rows) * c.Width, "a column's values"));
      c.Data.assign(src, src + static_cast<size_t>(rows) * c.Width);
      if (c.Kind == StoreKind::Boolean) {
        for (uint32_t r = 0; r < rows; ++r)
          if (c.Data[r] > 1) Damaged("bad Boolean value");
      } else if (c.Kind == StoreKind::Date) {
        for (uint32_t r = 0; r < rows; ++r) {
          const double d = c.Get<double>(r);
          if (!Date::InRange(d)) Damaged("bad date value");
        }
      }
      continue;
    }
    const uint64_t n = in.LE(8, "a column's text size");
    if (n > in.Left() || n > UINT32_MAX - 8) Damaged("truncated in a column's texts");
    const auto* text = reinterpret_cast<const unsigned char*>(in.Take(n, "a column's texts"));
    // Each text not Null: a length of one to five bytes (as TextAt reads it), then the bytes.
    size_t at = 0;
    c.Offsets.resize(rows);
    for (uint32_t r = 0; r < rows; ++r) {
      c.Offsets[r] = static_cast<uint32_t>(at);
      if (c.IsNull(r)) continue;
      uint32_t len = 0;
      for (int shift = 0;; shift += 7) {
        if (at >= n || shift > 28) Damaged("bad text length");
        const unsigned char b = text[at++];
        if (shift == 28 && b > 0x0f) Damaged("bad text length");
        len |= static_cast<uint32_t>(b & 0x7f) << shift;
        if (!(b & 0x80)) break;
      }
      if (len > n - at) Damaged("bad text length");
      at += len;
    }
    if (at != n) Damaged("bad column text size");
    c.Arena.assign(reinterpret_cast<const char*>(text), reinterpret_cast<const char*>(text) + n);
    c.NoteArena();
  }
  store->Rows = rows;
  store->Capacity = rows;
  if (std::memcmp(in.Take(sizeof kEnd, "the end mark"), kEnd, sizeof kEnd) != 0)
    Damaged("no end mark");
  LUM_DEBUG_CHECK(store->BrokenInvariant().empty(), "a store read back from a stream");
  stream.Position(static_cast<int64_t>(in.At()));
  return store;
}

}  // namespace lum
