#include "lumapp/contracts/companions/cConfigSeccion.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "lumapp/base/Text.h"
#include "text_lines.h"

namespace lum {

void cConfigSeccion::Cargar(std::string_view Texto) {
  claves_.clear();
  valores_.clear();
  indice_.clear();
  omitidas_.clear();
  // At most one key a line: room for them all at once spares growing the lists and the index
  // (up to a bound, so that a text of blank lines does not reserve more than it could hold).
  // The breaks are counted by memchr, line by line, up to the bound (a byte-wise count of a long
  // text costs as much as cutting it).
  size_t lineas = 1;
  const char* p = Texto.data();
  const char* const end = p + Texto.size();
  while (lineas < 4096 && p != end) {
    p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!p) break;
    ++p;
    ++lineas;
  }
  claves_.reserve(lineas);
  valores_.reserve(lineas);
  indice_.reserve(lineas);

  // A line break never falls inside a UTF-8 sequence, so when the whole text is valid so is
  // every line, and the lines need no check of their own.
  const bool valido = IsValidUtf8(Texto);
  int32_t number = 0;
  companions::EachLine(Texto, [&](std::string_view line) {
    ++number;
    const std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '#') return;
    auto skip = [&](std::string reason) { omitidas_.push_back({number, std::move(reason)}); };
    if (!valido && !IsValidUtf8(line)) {
      skip("not valid UTF-8");
      return;
    }
    if (t.front() == '[' && t.back() == ']') {
      skip("section header inside a section");
      return;
    }
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      skip("no '=' in a key line");
      return;
    }
    const std::string_view key = Trim(line.substr(0, eq));
    if (key.empty()) {
      skip("empty key before '='");
      return;
    }
    // One look-up both finds a repeated key and enters a new one.
    if (!indice_.try_emplace(FoldCase(key), claves_.size()).second) {
      skip("key " + std::string(key) + " repeated; the first value is kept");
      return;
    }
    claves_.emplace_back(key);
    valores_.emplace_back(line.substr(eq + 1));
  });
}

const std::string* cConfigSeccion::ValorTexto(std::string_view Clave) const {
  auto it = indice_.find(FoldCase(Trim(Clave)));
  // A value of blanks only counts as empty, as a missing one does.
  if (it == indice_.end() || Trim(valores_[it->second]).empty()) return nullptr;
  return &valores_[it->second];
}

Variant cConfigSeccion::Valor(std::string_view Clave, const Variant& Predeterminado) const {
  const std::string* v = ValorTexto(Clave);
  return v ? Variant(*v) : Predeterminado;
}

bool cConfigSeccion::Existe(std::string_view Clave) const {
  return indice_.count(FoldCase(Trim(Clave))) != 0;
}

}  // namespace lum
