#pragma once
// A value that may be Null (a catalogue or configuration column left unfilled), converted by the
// ordinary conversions, or the caller's default when it is Null. Only Null takes the default:
// Empty and every other value convert, and fail, as the conversions do.
#include <cstdint>
#include <string>
#include <string_view>

#include "lumapp/base/Convert.h"
#include "lumapp/base/Variant.h"

namespace lum {

inline std::string TextOr(const Variant& v, std::string_view otherwise = {}) {
  return v.IsNull() ? std::string(otherwise) : ToText(v);
}
// The same, moving a held text out.
inline std::string TextOr(Variant&& v, std::string_view otherwise = {}) {
  return v.IsNull() ? std::string(otherwise) : ToText(std::move(v));
}
inline uint8_t ByteOr(const Variant& v, uint8_t otherwise = 0) {
  return v.IsNull() ? otherwise : ToByte(v);
}
inline int16_t Int16Or(const Variant& v, int16_t otherwise = 0) {
  return v.IsNull() ? otherwise : ToInt16(v);
}
inline int32_t Int32Or(const Variant& v, int32_t otherwise = 0) {
  return v.IsNull() ? otherwise : ToInt32(v);
}
inline double DoubleOr(const Variant& v, double otherwise = 0) {
  return v.IsNull() ? otherwise : ToDouble(v);
}
inline bool BooleanOr(const Variant& v, bool otherwise = false) {
  return v.IsNull() ? otherwise : ToBoolean(v);
}

}  // namespace lum
