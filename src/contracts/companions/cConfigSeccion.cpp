#include "lumapp/contracts/companions/cConfigSeccion.h"

#include <string>

#include "lumapp/base/Text.h"
#include "text_lines.h"

namespace lum {

void cConfigSeccion::Cargar(std::string_view Texto) {
  claves_.clear();
  valores_.clear();
  indice_.clear();
  omitidas_.clear();

  const auto lines = companions::Lines(Texto);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int32_t number = static_cast<int32_t>(i + 1);
    const std::string_view line = lines[i];
    const std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '#') continue;
    auto skip = [&](std::string reason) { omitidas_.push_back({number, std::move(reason)}); };
    if (!IsValidUtf8(line)) {
      skip("not valid UTF-8");
      continue;
    }
    if (t.front() == '[' && t.back() == ']') {
      skip("section header inside a section");
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      skip("no '=' in a key line");
      continue;
    }
    const std::string_view key = Trim(line.substr(0, eq));
    if (key.empty()) {
      skip("empty key before '='");
      continue;
    }
    std::string folded = FoldCase(key);
    if (auto it = indice_.find(folded); it != indice_.end()) {
      skip("key " + std::string(key) + " repeated; the first value is kept");
      continue;
    }
    indice_.emplace(std::move(folded), claves_.size());
    claves_.emplace_back(key);
    valores_.emplace_back(line.substr(eq + 1));
  }
}

Variant cConfigSeccion::Valor(std::string_view Clave, const Variant& Predeterminado) const {
  auto it = indice_.find(FoldCase(Trim(Clave)));
  // A value of blanks only counts as empty, as a missing one does.
  if (it == indice_.end() || Trim(valores_[it->second]).empty()) return Predeterminado;
  return Variant(valores_[it->second]);
}

bool cConfigSeccion::Existe(std::string_view Clave) const {
  return indice_.count(FoldCase(Trim(Clave))) != 0;
}

}  // namespace lum
