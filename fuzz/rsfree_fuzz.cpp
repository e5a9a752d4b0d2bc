// The free recordset's texts (LumRutinas::RsFree): the first line of the input is the column
// definition, the rest the data. Bad texts fail with a numbered failure; what is built can be
// walked and read.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "lumapp/base/Failure.h"
#include "lumapp/routines/LumRutinas.h"

using namespace lum;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  auto [definition, rows] = fuzz::TwoLines(fuzz::Input(data, size));
  LumRutinas r;
  RecordsetPtr rs;
  try {
    rs = r.RsFree(definition, rows);
  } catch (const Failure&) {
    return 0;
  }
  if (!rs || rs->State() != adStateOpen || rs->RecordCount() == 0) return 0;
  int32_t seen = 0;
  for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext(), ++seen) {
    for (int32_t i = 0; i < rs->Fields().Count(); ++i) {
      try {
        (void)rs->Fields().Item(i).Value().ToText();
      } catch (const Failure&) {
      }
    }
  }
  if (seen != rs->RecordCount()) fuzz::Finding("RecordCount differs from the rows walked");
  return 0;
}
