#pragma once
// How a LOGICO field's value reads as True or False, shared by record editing and SQL generation.
#include <array>
#include <string>
#include <string_view>

#include "lumapp/base/Convert.h"
#include "lumapp/base/Text.h"
#include "lumapp/base/Variant.h"

namespace lum::logico {

// An upper-cased text among the words for True.
inline bool PalabraVerdadera(std::string_view upper) {
  static constexpr std::array<std::string_view, 11> kVerdad = {
      "VERDADERO", "SI", "SÍ", "S", "YES", "Y", "V", "TRUE", "T", "1", "-1"};
  for (std::string_view w : kVerdad)
    if (upper == w) return true;
  return false;
}

// True for Boolean True and for a value whose text form, upper-cased, is a word for True.
inline bool DiceVerdadero(const Variant& v) {
  if (v.Type() == VarType::Boolean) return v.Boolean();
  return PalabraVerdadera(Upper(ToText(v)));
}

// A value stored into a LOGICO column: Boolean, number (not 0 is True), the words for True, the
// words for False and the empty text (False); any other text fails with type mismatch (13).
inline bool Valor(const Variant& v) {
  if (v.Type() == VarType::Boolean) return v.Boolean();
  if (v.IsNumeric()) return ToDouble(v) != 0;
  const std::string t = Upper(Trim(ToText(v)));
  if (PalabraVerdadera(t)) return true;
  if (t.empty()) return false;
  static constexpr std::array<std::string_view, 6> kFalso = {"FALSO", "NO", "N", "F", "FALSE", "0"};
  for (std::string_view w : kFalso)
    if (t == w) return false;
  return ToBoolean(Variant(t));
}

}  // namespace lum::logico
