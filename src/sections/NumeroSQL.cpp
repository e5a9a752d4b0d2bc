#include "lumapp/sections/NumeroSQL.h"

#include "lumapp/base/Text.h"

namespace lum {

std::string NumeroSQL(std::string_view text) {
  const std::string_view t = Trim(text);
  if (t.empty()) return "0";
  // The last separator, "," or ".", is the decimal point; every other one is dropped.
  const size_t last = t.find_last_of(",.");
  if (last == std::string_view::npos) return std::string(t);
  std::string out;
  out.reserve(t.size());
  for (size_t i = 0; i < last; ++i)
    if (t[i] != ',' && t[i] != '.') out += t[i];
  out += '.';
  out.append(t.substr(last + 1));
  return out;
}

}  // namespace lum
