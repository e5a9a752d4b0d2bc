#pragma once
// The allowed list of a permission row (usuariosform.Filtro, FiltroUF in the forms recordset):
// items separated by commas, each a quoted text ('...' with '' for a quote; a backslash is an
// ordinary character) or a bare word (letters, digits, "_", non-ASCII letters) or number, with
// blanks around items. It is never pasted into SQL: every item is written again by the literal
// writer, texts quoted and numbers bare, so a list cannot end the IN( ) it stands in.
#include <string>
#include <string_view>
#include <vector>

#include "lumapp/base/Export.h"

namespace lum {

struct ValorPermitido {
  std::string Valor;      // the item's text (the number as written, for a number)
  bool EsNumero = false;  // a bare item that reads as a number
};

// The items in order. A list that cannot be read fails with type mismatch (13) and a description
// (in Spanish, shown to the user) naming the position.
LUM_API std::vector<ValorPermitido> ListaPermitida(std::string_view lista);

// The items written by the literal writer and joined by ", ", ready to stand inside IN( ).
LUM_API std::string ListaPermitidaSql(std::string_view lista);

}  // namespace lum
