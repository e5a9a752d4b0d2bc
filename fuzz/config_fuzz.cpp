// The configuration companions: the first line of the input names a section, the rest is a
// whole configuration text. cSeccionesTexto cuts the section out, cConfigSeccion reads its keys
// (and the whole text's). Neither ever fails; every key read is found again.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "lumapp/contracts/companions/cConfigSeccion.h"
#include "lumapp/contracts/companions/cSeccionesTexto.h"

using namespace lum;

namespace {

void ReadKeys(const std::string& text) {
  cConfigSeccion section;
  section.Cargar(text);
  if (section.Count() != static_cast<int32_t>(section.Claves().size()))
    fuzz::Finding("Count differs from the keys listed");
  for (const std::string& key : section.Claves()) {
    if (!section.Existe(key)) fuzz::Finding("a key read is not found: " + key);
    (void)section.Valor(key, "none");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  const auto [name, text] = fuzz::TwoLines(fuzz::Input(data, size));
  cSeccionesTexto sections;
  // A section that is there reads the same whatever the default; one that is not gives the
  // default. (No single default will do: a section may hold any text, that one too.)
  const std::string body = sections.Seccion(text, name, "\x01missing");
  const int32_t first = sections.PrimeraLinea();
  const bool found = body == sections.Seccion(text, name, "\x02missing");
  if ((first == 0) == found)
    fuzz::Finding("PrimeraLinea disagrees with whether the section was found");
  ReadKeys(body);
  ReadKeys(text);
  return 0;
}
