#pragma once
// A line of configuration text that a reader skipped, and why.
#include <cstdint>
#include <string>
#include <vector>

namespace lum {

struct LineaOmitida {
  int32_t Linea = 0;   // 1-based line number in the text given to the reader
  std::string Motivo;  // a short English reason, e.g. "no '=' in a key line"
};

using LineasOmitidas = std::vector<LineaOmitida>;

}  // namespace lum
