#include "lumapp/session/ListaPermitida.h"

#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/contracts/SqlLiterals.h"

namespace lum {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsWordChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         u >= 0x80;
}
bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-'; }

[[noreturn]] void Ilegible(size_t at, const std::string& motivo) {
  Raise(err::TypeMismatch, "La lista de valores permitidos de su perfil de usuario no se puede "
                           "leer (caracter " + std::to_string(at + 1) + "): " + motivo);
}

}  // namespace

std::vector<ValorPermitido> ListaPermitida(std::string_view s) {
  std::vector<ValorPermitido> out;
  size_t i = 0;
  const size_t n = s.size();
  while (true) {
    while (i < n && IsBlank(s[i])) ++i;
    const size_t start = i;
    ValorPermitido item;
    if (i < n && s[i] == '\'') {
      std::string text;
      for (++i;; ++i) {
        if (i >= n) Ilegible(start, "falta la comilla que cierra el valor");
        if (s[i] != '\'') {
          text += s[i];
        } else if (i + 1 < n && s[i + 1] == '\'') {
          text += '\'';
          ++i;
        } else {
          ++i;
          break;
        }
      }
      if (!IsValidUtf8(text)) Ilegible(start, "el valor no es texto UTF-8");
      item.Valor = std::move(text);
    } else {
      while (i < n && (IsWordChar(s[i]) || IsNumberChar(s[i]))) ++i;
      const std::string_view bare = s.substr(start, i - start);
      if (bare.empty()) Ilegible(start, "se esperaba un valor entre comillas, una palabra o un numero");
      bool word = true;
      for (char c : bare) word = word && IsWordChar(c);
      const bool digitFirst = (bare[0] >= '0' && bare[0] <= '9') || !IsWordChar(bare[0]);
      if (digitFirst) {
        // Something that looks like a number must be one; a word never starts with a sign.
        try {
          (void)SqlNumber(bare);
          item.EsNumero = true;
        } catch (const Failure&) {
          if (!word) Ilegible(start, "\"" + std::string(bare) + "\" no es un numero");
        }
      }
      if (!item.EsNumero && !IsValidUtf8(bare)) Ilegible(start, "el valor no es texto UTF-8");
      item.Valor = std::string(bare);
    }
    out.push_back(std::move(item));
    while (i < n && IsBlank(s[i])) ++i;
    if (i == n) return out;
    if (s[i] != ',') Ilegible(i, "se esperaba una coma entre dos valores");
    ++i;
  }
}

std::string ListaPermitidaSql(std::string_view lista) {
  std::string out;
  for (const ValorPermitido& v : ListaPermitida(lista)) {
    out += out.empty() ? "" : ", ";
    out += v.EsNumero ? SqlNumber(std::string_view(v.Valor)) : SqlText(v.Valor);
  }
  return out;
}

}  // namespace lum
