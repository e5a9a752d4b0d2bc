#include "lumapp/sections/NumeroSQL.h"

#include "lumapp/base/Text.h"

namespace lum {

void NumeroSQL(std::string_view text, std::string& out) {
  out.clear();
  const std::string_view t = Trim(text);
  if (t.empty()) {
    out = "0";
    return;
  }
  // The last separator, "," or ".", is the decimal point; every other one is dropped.
  const size_t last = t.find_last_of(",.");
  if (last == std::string_view::npos) {
    out.assign(t);
    return;
  }
  size_t from = 0;  // start of the run of digits not yet copied
  for (size_t i = 0; i < last; ++i) {
    if (t[i] == ',' || t[i] == '.') {
      out.append(t.substr(from, i - from));
      from = i + 1;
    }
  }
  out.append(t.substr(from, last - from));
  out += '.';
  out.append(t.substr(last + 1));
}

std::string NumeroSQL(std::string_view text) {
  std::string out;
  NumeroSQL(text, out);
  return out;
}

}  // namespace lum
