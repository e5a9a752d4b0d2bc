// The saved-recordset reader (Recordset::Open of a stream). Damaged bytes fail with a numbered
// failure, never crash; whatever Open accepts, Save writes again and Open reads back, and saving
// that copy gives the same bytes.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "lumapp/base/Failure.h"
#include "lumapp/contracts/Stream.h"

using namespace lum;

namespace {

// Reads every value of every row, also as text (which may fail, never crash).
void Walk(Recordset& rs) {
  if (rs.RecordCount() == 0) return;
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
    for (int32_t i = 0; i < rs.Fields().Count(); ++i) {
      const Variant v = rs.Fields().Item(i).Value();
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
  Stream in;
  in.Bytes(std::string(fuzz::Input(data, size)));
  Recordset rs;
  try {
    rs.Open(in);
  } catch (const Failure&) {
    return 0;
  }
  Walk(rs);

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
