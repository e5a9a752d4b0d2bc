// The field builder's lines: the first line of the input is the names line, the rest the values
// line (pieces cut at "¬"), given to cCampos::AddCampoRes twice (the second time the key is
// repeated). Failures are trapped and reported through the dialogs, which answer at once.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "lumapp/base/Failure.h"
#include "lumapp/fields/cCampos.h"

using namespace lum;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  const auto [names, values] = fuzz::TwoLines(fuzz::Input(data, size));
  cCampos campos;
  campos.IdForm("FZ");
  for (int i = 0; i < 2; ++i) {
    try {
      campos.AddCampoRes(values, names);
    } catch (const Failure&) {
    }
  }
  for (const cCampoPtr& f : campos) {
    if (!f) fuzz::Finding("an empty field in the collection");
    if (!campos.Item(f->ID())) fuzz::Finding("a field is not found under its own key");
  }
  return 0;
}
