#include "contracts/RecordsetFormat.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"

namespace lum {
namespace {

// Fixed-width values are copied as they lie in memory.
static_assert(std::endian::native == std::endian::little);

constexpr char kMagic[8] = {'L', 'U', 'M', 'R', 'S', 1, 0, 0};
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

void WriteSavedRows(const RowStore& store, const uint32_t* rows, size_t count, Stream& stream) {
  // The exact size first, so that the bytes are written once into a buffer of the right size.
  size_t size = sizeof kMagic + 4 + 4 + sizeof kEnd;
  for (const auto& c : store.Columns) size += 4 + c.Info.Name.size() + 12 + 2;
  for (size_t k = 0; k < count; ++k) {
    const uint32_t row = rows ? rows[k] : static_cast<uint32_t>(k);
    for (const auto& c : store.Columns) {
      ++size;
      if (c.IsNull(row)) continue;
      size += c.Width ? c.Width : 4 + c.TextAt(row).size();
    }
  }
  std::string out(size, '\0');
  char* p = out.data();
  auto u32 = [&p](uint32_t v) {
    for (int i = 0; i < 4; ++i) *p++ = static_cast<char>(v >> (8 * i));
  };
  auto bytes = [&p](const void* src, size_t n) {
    std::memcpy(p, src, n);
    p += n;
  };
  bytes(kMagic, sizeof kMagic);
  u32(static_cast<uint32_t>(store.Columns.size()));
  for (const auto& c : store.Columns) {
    u32(static_cast<uint32_t>(c.Info.Name.size()));
    bytes(c.Info.Name.data(), c.Info.Name.size());
    u32(static_cast<uint32_t>(c.Info.Type));
    u32(static_cast<uint32_t>(c.Info.DefinedSize));
    u32(static_cast<uint32_t>(c.Info.Attributes));
    *p++ = static_cast<char>(c.Info.Precision);
    *p++ = static_cast<char>(c.Info.NumericScale);
  }
  u32(static_cast<uint32_t>(count));
  for (size_t k = 0; k < count; ++k) {
    const uint32_t row = rows ? rows[k] : static_cast<uint32_t>(k);
    for (const auto& c : store.Columns) {
      if (c.IsNull(row)) {
        *p++ = '\0';
        continue;
      }
      *p++ = '\1';
      if (c.Width) {
        bytes(c.Data.data() + static_cast<size_t>(row) * c.Width, c.Width);  // little-endian
      } else {
        const std::string_view t = c.TextAt(row);
        u32(static_cast<uint32_t>(t.size()));
        bytes(t.data(), t.size());
      }
    }
  }
  bytes(kEnd, sizeof kEnd);
  if (stream.Size() == 0) {
    stream.Bytes(std::move(out));
    stream.Position(stream.Size());
  } else {
    stream.Write(out);
  }
}

namespace {
size_t VarintSize(uint32_t n) {
  size_t k = 1;
  while (n >= 0x80) n >>= 7, ++k;
  return k;
}
}  // namespace

std::shared_ptr<RowStore> ReadSavedRows(Stream& stream) {
  const std::string& bytes = stream.Bytes();
  Reader in(bytes, static_cast<size_t>(stream.Position()));
  if (in.Left() < sizeof kMagic ||
      std::memcmp(in.Take(sizeof kMagic, "the header"), kMagic, sizeof kMagic) != 0)
    Damaged("no recordset header");

  const uint32_t columns = in.U32("the column count");
  if (columns == 0 || columns > kMaxColumns) Damaged("bad column count");
  std::vector<ColumnInfo> infos(columns);
  for (auto& info : infos) {
    const uint32_t len = in.U32("a column name");
    if (len == 0 || len > kMaxName) Damaged("bad column name");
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
  auto& cols = store->Columns;
  for (size_t i = 0; i < cols.size(); ++i)
    if (store->IndexOf(cols[i].Info.Name) != static_cast<int32_t>(i))
      Damaged("repeated column name");

  const uint32_t rows = in.U32("the row count");
  // Every value takes at least its one-byte marker.
  if (rows > in.Left() / columns || rows == UINT32_MAX) Damaged("truncated in the rows");

  // First pass: check every value and measure the text of each column.
  const size_t rowsAt = in.At();
  std::vector<size_t> arena(cols.size(), 0);
  for (uint32_t r = 0; r < rows; ++r) {
    for (size_t k = 0; k < cols.size(); ++k) {
      const StoreColumn& c = cols[k];
      const uint8_t flag = in.U8("a value");
      if (flag == 0) continue;
      if (flag != 1) Damaged("bad value marker");
      if (!c.Width) {
        const uint32_t len = in.U32("a text value");
        in.Take(len, "a text value");
        arena[k] += VarintSize(len) + len;
        if (arena[k] > UINT32_MAX - 8) Damaged("text too large");
        continue;
      }
      const uint64_t bits = in.LE(c.Width, "a value");
      if (c.Kind == StoreKind::Boolean && bits > 1) Damaged("bad Boolean value");
      if (c.Kind == StoreKind::Date) {
        double d;
        std::memcpy(&d, &bits, sizeof d);
        // Serials of years 100 to 9999 only.
        if (!std::isfinite(d) || d < -657434.0 || d >= 2958466.0) Damaged("bad date value");
      }
    }
  }
  if (std::memcmp(in.Take(sizeof kEnd, "the end mark"), kEnd, sizeof kEnd) != 0)
    Damaged("no end mark");
  const size_t endAt = in.At();

  // Second pass: fill columns sized once.
  for (size_t k = 0; k < cols.size(); ++k) {
    StoreColumn& c = cols[k];
    c.Nulls.assign((static_cast<size_t>(rows) + 63) / 64, ~uint64_t{0});
    if (c.Width)
      c.Data.assign(static_cast<size_t>(rows) * c.Width, 0);
    else
      c.Offsets.assign(rows, 0), c.Arena.reserve(arena[k]);
  }
  store->Rows = rows;
  store->Capacity = rows;
  const char* p = bytes.data() + rowsAt;
  for (uint32_t r = 0; r < rows; ++r) {
    for (auto& c : cols) {
      if (!c.Width) c.Offsets[r] = static_cast<uint32_t>(c.Arena.size());
      if (*p++ == 0) continue;
      c.Nulls[r >> 6] &= ~(uint64_t{1} << (r & 63));
      if (c.Width) {
        std::memcpy(c.Data.data() + static_cast<size_t>(r) * c.Width, p, c.Width);
        p += c.Width;
        continue;
      }
      uint32_t len;
      std::memcpy(&len, p, 4);
      p += 4;
      const std::string_view text(p, len);
      p += len;
      if (c.FoldSafe) NoteText(c, text);
      uint32_t n = len;
      do {
        unsigned char b = n & 0x7f;
        n >>= 7;
        if (n) b |= 0x80;
        c.Arena.push_back(static_cast<char>(b));
      } while (n);
      c.Arena.append(text);
    }
  }
  stream.Position(static_cast<int64_t>(endAt));
  return store;
}

}  // namespace lum
