#pragma once
// lum::Variant: the tagged value every member, field and parameter of the library passes around.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "lumapp/base/Date.h"
#include "lumapp/base/Object.h"

namespace lum {

// The kinds, numbered as VB's VarType numbers them (Missing is VB's "error" kind).
enum class VarType : uint8_t {
  Empty = 0,
  Null = 1,
  Int16 = 2,
  Int32 = 3,
  Single = 4,
  Double = 5,
  Date = 7,
  Text = 8,
  Object = 9,
  Missing = 10,
  Boolean = 11,
  Byte = 17,
};

struct NullValue {
  friend bool operator==(NullValue, NullValue) = default;
};
struct MissingValue {
  friend bool operator==(MissingValue, MissingValue) = default;
};
inline constexpr NullValue Null{};
inline constexpr MissingValue Missing{};

class LUM_API Variant {
 public:
  Variant() = default;  // Empty
  Variant(NullValue) : v_(NullValue{}) {}
  Variant(MissingValue) : v_(MissingValue{}) {}
  Variant(std::string s) : v_(std::move(s)) {}
  Variant(std::string_view s) : v_(std::string(s)) {}
  Variant(const char* s) : v_(std::string(s)) {}
  Variant(uint8_t b) : v_(b) {}
  Variant(int16_t i) : v_(i) {}
  Variant(int32_t l) : v_(l) {}
  Variant(float f) : v_(f) {}
  Variant(double d) : v_(d) {}
  Variant(lum::Date d) : v_(d) {}
  Variant(bool b) : v_(b) {}
  Variant(ObjectPtr o) : v_(std::move(o)) {}
  template <class T, class = std::enable_if_t<std::is_base_of_v<lum::Object, T>>>
  Variant(std::shared_ptr<T> o) : v_(ObjectPtr(std::move(o))) {}

  VarType Type() const;
  bool IsEmpty() const { return v_.index() == 0; }
  bool IsNull() const { return std::holds_alternative<NullValue>(v_); }
  bool IsMissing() const { return std::holds_alternative<MissingValue>(v_); }
  bool IsText() const { return std::holds_alternative<std::string>(v_); }
  bool IsObject() const { return std::holds_alternative<ObjectPtr>(v_); }
  bool IsNumeric() const;  // byte, 16/32-bit, single, double (not Boolean, not date)

  // Direct access to the held value; asking for the wrong kind is type mismatch (13).
  const std::string& Text() const;
  uint8_t Byte() const;
  int16_t Int16() const;
  int32_t Int32() const;
  float Single() const;
  double Double() const;
  lum::Date Date() const;
  bool Boolean() const;
  const ObjectPtr& Object() const;
  template <class T>
  std::shared_ptr<T> As() const {  // the object as T, or nullptr
    return IsObject() ? std::dynamic_pointer_cast<T>(Object()) : nullptr;
  }

  // The ordinary text form: numbers with the regional decimal separator, dates in the regional
  // short-date format (with the time when there is one; a time alone on day 0), Boolean as
  // True/False, Empty and Null as "". Objects have no text form (13). A Variant about to go
  // gives up the text it holds rather than copying it.
  std::string ToText() const&;
  std::string ToText() &&;

  // Same kind and value; whole and floating numbers of different widths compare by value.
  friend LUM_API bool operator==(const Variant& a, const Variant& b);

 private:
  using Storage = std::variant<std::monostate, NullValue, MissingValue, std::string, uint8_t,
                               int16_t, int32_t, float, double, lum::Date, bool, ObjectPtr>;
  Storage v_;
};

}  // namespace lum
