#include "contracts/RecordsetFormat.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "lumapp/base/Failure.h"

namespace lum {
namespace {

// Fixed-width values are copied as they lie in memory.
static_assert(std::endian::native == std::endian::little);

constexpr char kMagic[8] = {'L', 'U', 'M', 'R', 'S', 1, 0, 0};
constexpr char kEnd[4] = {'E', 'N', 'D', '!'};
constexpr uint32_t kMaxColumns = 4096;
constexpr uint32_t kMaxName = 65536;

void PutU32(std::string& out, uint32_t v) {
  const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
  out.append(b, 4);
}

void PutLE(std::string& out, uint64_t v, size_t width) {
  char b[8];
  for (size_t i = 0; i < width; ++i) b[i] = static_cast<char>(v >> (8 * i));
  out.append(b, width);
}

// The raw bits of a fixed-width value, as an unsigned number.
uint64_t Bits(const StoreColumn& c, uint32_t row) {
  uint64_t v = 0;
  std::memcpy(&v, c.Data.data() + static_cast<size_t>(row) * c.Width, c.Width);  // little-endian
  return v;
}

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
  std::string out;
  size_t estimate = 64 + count * store.Columns.size();
  for (const auto& c : store.Columns)
    estimate += c.Width ? count * c.Width : (rows ? count * 8 : c.Arena.size() + 4 * count);
  out.reserve(estimate);

  out.append(kMagic, sizeof kMagic);
  PutU32(out, static_cast<uint32_t>(store.Columns.size()));
  for (const auto& c : store.Columns) {
    PutU32(out, static_cast<uint32_t>(c.Info.Name.size()));
    out += c.Info.Name;
    PutU32(out, static_cast<uint32_t>(c.Info.Type));
    PutU32(out, static_cast<uint32_t>(c.Info.DefinedSize));
    PutU32(out, static_cast<uint32_t>(c.Info.Attributes));
    out += static_cast<char>(c.Info.Precision);
    out += static_cast<char>(c.Info.NumericScale);
  }
  PutU32(out, static_cast<uint32_t>(count));
  for (size_t k = 0; k < count; ++k) {
    const uint32_t row = rows ? rows[k] : static_cast<uint32_t>(k);
    for (const auto& c : store.Columns) {
      if (c.IsNull(row)) {
        out += '\0';
        continue;
      }
      out += '\1';
      if (c.Width) {
        PutLE(out, Bits(c, row), c.Width);
      } else {
        const std::string_view t = c.TextAt(row);
        PutU32(out, static_cast<uint32_t>(t.size()));
        out.append(t);
      }
    }
  }
  out.append(kEnd, sizeof kEnd);
  stream.Write(out);
}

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
  for (size_t i = 0; i < store->Columns.size(); ++i)
    if (store->IndexOf(store->Columns[i].Info.Name) != static_cast<int32_t>(i))
      Damaged("repeated column name");

  const uint32_t rows = in.U32("the row count");
  // Every value takes at least its one-byte marker.
  if (rows > in.Left() / columns) Damaged("truncated in the rows");
  for (auto& c : store->Columns) {
    if (c.Width)
      c.Data.reserve(static_cast<size_t>(rows) * c.Width);
    else
      c.Offsets.reserve(rows);
    c.Nulls.reserve((static_cast<size_t>(rows) + 63) / 64);
  }
  for (uint32_t r = 0; r < rows; ++r) {
    const uint32_t row = store->AppendRow();
    for (auto& c : store->Columns) {
      const uint8_t flag = in.U8("a value");
      if (flag == 0) continue;  // the new row is Null already
      if (flag != 1) Damaged("bad value marker");
      if (!c.Width) {
        const uint32_t len = in.U32("a text value");
        store->StoreText(c, row, std::string_view(in.Take(len, "a text value"), len));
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
      std::memcpy(c.Data.data() + static_cast<size_t>(row) * c.Width, &bits, c.Width);
      uint64_t& w = c.Nulls[row >> 6];
      w &= ~(uint64_t{1} << (row & 63));
    }
  }
  if (std::memcmp(in.Take(sizeof kEnd, "the end mark"), kEnd, sizeof kEnd) != 0)
    Damaged("no end mark");
  stream.Position(static_cast<int64_t>(in.At()));
  return store;
}

}  // namespace lum
