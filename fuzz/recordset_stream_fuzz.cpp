// The saved-recordset reader (Recordset::Open of a stream). Damaged bytes fail with a numbered
// failure, never crash; whatever Open accepts, Save writes again and Open reads back, and saving
// that copy gives the same bytes.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "lumapp/base/Failure.h"
#include "lumapp/contracts/Stream.h"

using namespace lum;

namespace {

// Days since 1899-12-30 of 0100-01-01 and of 10000-01-01: the range of a date.
constexpr double kFirstDay = -657434, kPastLastDay = 2958466;

bool OutOfRange(const Variant& v) {
  return v.Type() == VarType::Date &&
         !(v.Date().Serial() >= kFirstDay && v.Date().Serial() < kPastLastDay);
}

bool HoldsDateOutOfRange(Recordset& rs) {
  if (rs.RecordCount() == 0) return false;
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
    for (int32_t i = 0; i < rs.Fields().Count(); ++i)
      if (OutOfRange(rs.Fields().Item(i).Value())) return true;
  return false;
}

// Reads every value of every row, also as text (which may fail, never crash).
void Walk(Recordset& rs) {
  if (rs.RecordCount() == 0) return;
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
    for (int32_t i = 0; i < rs.Fields().Count(); ++i) {
      const Variant v = rs.Fields().Item(i).Value();
      if (fuzz::SkipKnown() && OutOfRange(v)) continue;  // KNOWN.md: dates out of range
      try {
        (void)v.ToText();
      } catch (const Failure&) {
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  // KNOWN.md: the over-read of the check for characters folding to ASCII, on non-ASCII text.
  if (fuzz::SkipKnown() && std::any_of(data, data + size, [](uint8_t b) { return b >= 0x80; }))
    return 0;
  Stream in;
  in.Bytes(std::string(fuzz::Input(data, size)));
  Recordset rs;
  try {
    rs.Open(in);
  } catch (const Failure&) {
    return 0;
  }
  Walk(rs);
  if (fuzz::SkipKnown() && HoldsDateOutOfRange(rs)) return 0;  // KNOWN.md: dates out of range

  Stream saved;
  rs.Save(saved);
  saved.Position(0);
  Recordset copy;
  try {
    copy.Open(saved);
  } catch (const Failure& f) {
    fuzz::Finding("Open refuses what Save wrote: " + std::to_string(f.Number()) + " " +
                  f.Description());
  }
  if (copy.RecordCount() != rs.RecordCount() || copy.Fields().Count() != rs.Fields().Count())
    fuzz::Finding("the copy has other rows or columns");
  Stream again;
  copy.Save(again);
  if (again.Bytes() != saved.Bytes()) fuzz::Finding("saving the copy gives other bytes");
  return 0;
}
