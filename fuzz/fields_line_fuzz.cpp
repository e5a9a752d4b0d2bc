// The field builder's lines: the first line of the input is the names line, the rest the values
// line (pieces cut at "¬"), given to cCampos::AddCampoRes twice (the second time the key is
// repeated). Failures are trapped and reported through the dialogs, which answer at once. A field
// built on the first call holds, as Nombre and CampoAct, the blank-trimmed piece of the values
// line at the first position of NOMCAMPO and of CAMPO in the names line, cut here by hand.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/fields/cCampos.h"

using namespace lum;

namespace {

// The line cut at every "¬" (C2 AC), left to right.
std::vector<std::string_view> Cut(std::string_view line) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    if (line[i] == '\xC2' && line[i + 1] == '\xAC') {
      out.push_back(line.substr(start, i - start));
      start = i + 2;
      ++i;
    }
  }
  out.push_back(line.substr(start));
  return out;
}

// The trimmed value at the first position of `key` among the names, "" when there is none.
std::string Expected(const std::vector<std::string_view>& names,
                     const std::vector<std::string_view>& values, std::string_view key) {
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string_view n = Trim(names[i]);
    if (n.empty() || !IsValidUtf8(n) || FoldCase(n) != key) continue;
    return i < values.size() ? std::string(Trim(values[i])) : std::string();
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  const auto [names, values] = fuzz::TwoLines(fuzz::Input(data, size));
  cCampos campos;
  campos.IdForm("FZ");
  cCampoPtr first;
  for (int i = 0; i < 2; ++i) {
    try {
      cCampoPtr f = campos.AddCampoRes(values, names);
      if (i == 0) first = f;
    } catch (const Failure&) {
    }
  }
  if (first && IsValidUtf8(names)) {
    const std::vector<std::string_view> n = Cut(names), v = Cut(values);
    if (first->Nombre != Expected(n, v, "nomcampo"))
      fuzz::Finding("Nombre is not the piece at NOMCAMPO's position");
    if (first->CampoAct != Expected(n, v, "campo"))
      fuzz::Finding("CampoAct is not the piece at CAMPO's position");
  }
  for (const cCampoPtr& f : campos) {
    if (!f) fuzz::Finding("an empty field in the collection");
    if (!campos.Item(f->ID())) fuzz::Finding("a field is not found under its own key");
  }
  return 0;
}
