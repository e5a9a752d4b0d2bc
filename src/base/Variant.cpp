/*
 * Gives typed access to the value a Variant holds, together with its text form and equality.
 * Type() derives the kind from the index of the active alternative, and the accessors raise a type
 * mismatch rather than convert. Number and date formatting is left to NumberText and DateText.
 */
#include "lumapp/base/Variant.h"

#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"

namespace lum {

VarType Variant::Type() const {
  // The order must match the alternatives of v_ one for one; adding or moving an alternative there
  // requires the same change here.
  static constexpr VarType kinds[] = {VarType::Empty,  VarType::Null,    VarType::Missing,
                                      VarType::Text,   VarType::Byte,    VarType::Int16,
                                      VarType::Int32,  VarType::Single,  VarType::Double,
                                      VarType::Date,   VarType::Boolean, VarType::Object};
  return kinds[v_.index()];
}

// Strict test by stored type: Boolean, Date and numeric text are not numbers here.
bool Variant::IsNumeric() const {
  switch (Type()) {
    case VarType::Byte:
    case VarType::Int16:
    case VarType::Int32:
    case VarType::Single:
    case VarType::Double: return true;
    default: return false;
  }
}

namespace {
// The reference points into the variant, so it lasts only until the variant is changed or
// destroyed.
template <class T, class S>
const T& Get(const S& v) {
  const T* p = std::get_if<T>(&v);
  if (!p) Raise(err::TypeMismatch);
  return *p;
}
}  // namespace

const std::string& Variant::Text() const { return Get<std::string>(v_); }
uint8_t Variant::Byte() const { return Get<uint8_t>(v_); }
int16_t Variant::Int16() const { return Get<int16_t>(v_); }
int32_t Variant::Int32() const { return Get<int32_t>(v_); }
float Variant::Single() const { return Get<float>(v_); }
double Variant::Double() const { return Get<double>(v_); }
lum::Date Variant::Date() const { return Get<lum::Date>(v_); }
bool Variant::Boolean() const { return Get<bool>(v_); }
const ObjectPtr& Variant::Object() const { return Get<ObjectPtr>(v_); }

std::string Variant::ToText() && {
  // Takes the string out of an expiring Variant without copying it; other types use the const
  // version.
  if (auto* text = std::get_if<std::string>(&v_)) return std::move(*text);
  return static_cast<const Variant&>(*this).ToText();
}

std::string Variant::ToText() const& {
  // Empty, Null and Missing all give empty text here; only an object raises.
  switch (Type()) {
    case VarType::Empty:
    case VarType::Null:
    case VarType::Missing: return {};
    case VarType::Text: return std::get<std::string>(v_);
    case VarType::Byte: return std::to_string(std::get<uint8_t>(v_));
    case VarType::Int16: return std::to_string(std::get<int16_t>(v_));
    case VarType::Int32: return std::to_string(std::get<int32_t>(v_));
    case VarType::Single:  // singles show 7 significant digits, doubles 15, as VB shows them
      return NumberText(static_cast<double>(std::get<float>(v_)), 7);
    case VarType::Double: return NumberText(std::get<double>(v_));
    case VarType::Date: return DateText(std::get<lum::Date>(v_));
    case VarType::Boolean: return std::get<bool>(v_) ? "True" : "False";
    case VarType::Object: break;
  }
  Raise(err::TypeMismatch);
}

// Numbers of different types compare by value, so Int16 5 equals Double 5. Otherwise both type and
// value must agree: text "5" does not equal Int32 5, and True does not equal -1.
bool operator==(const Variant& a, const Variant& b) {
  if (a.IsNumeric() && b.IsNumeric()) return ToDouble(a) == ToDouble(b);
  return a.v_ == b.v_;
}

}  // namespace lum
