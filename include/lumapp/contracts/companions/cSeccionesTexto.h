#pragma once
// cSeccionesTexto: cuts one named section out of a whole configuration text.
//
// A section begins at a line "[NAME]" (blanks around the line and around NAME are ignored; the
// name is compared without regard to letter case) and runs up to the next such line or the end of
// the text. Its text is the lines in between, joined by "\n", exactly as written. Lines before the
// first header belong to no section. One per thread: lum::Session().SeccionesTexto().
#include <string>
#include <string_view>

#include "lumapp/base/Object.h"
#include "lumapp/contracts/companions/LineaOmitida.h"

namespace lum {

class LUM_API cSeccionesTexto : public Object {
 public:
  // The text of the section `Nombre` of `Texto`; `Predeterminado` when the text has no such
  // section. When the name appears more than once the first section is used and the later ones
  // are listed in Omitidas(). Never fails.
  std::string Seccion(std::string_view Texto, std::string_view Nombre,
                      std::string_view Predeterminado = "");

  // The first line of the body of the section found by the last call (1-based, in the whole
  // text), 0 when it was not found; lets an author map a section's line numbers to the file.
  int32_t PrimeraLinea() const { return primeraLinea_; }
  // Header lines of the last call that could not be used (repeated section, "[]").
  const LineasOmitidas& Omitidas() const { return omitidas_; }

 private:
  int32_t primeraLinea_ = 0;
  LineasOmitidas omitidas_;
};

}  // namespace lum
