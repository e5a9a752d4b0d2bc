#pragma once
// cLectorRecursos: reads the configuration text stored under a name. A name is a relative path of
// a UTF-8 file below RutaBase ("/" or "\" separate folders). One per thread:
// lum::Session().LectorRecursos().
//
// Refused, with failure 5 (invalid argument) and a description that says why: an absolute name,
// a name with a ".." part, a NUL character, or a name whose file (following links) lies outside
// RutaBase. A file that exists but cannot be read fails with 75 (path/file access error).
#include <cstdint>
#include <string>
#include <string_view>

#include "lumapp/base/Failure.h"
#include "lumapp/base/Object.h"

namespace lum {

class LUM_API cLectorRecursos : public Object {
 public:
  // The folder that names are read from; empty means the current folder.
  std::string RutaBase;

  // The text of the file named `Nombre` (a leading UTF-8 byte-order mark removed); empty when
  // `Nombre` is empty or no such file exists.
  std::string Texto(std::string_view Nombre) const;
};

}  // namespace lum
