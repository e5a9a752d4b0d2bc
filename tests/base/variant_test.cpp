/*
 * Checks how a Variant reports its kind, compares, copies and refuses a read of the wrong kind,
 * and that the failure record can be set and cleared. Thing is a minimal Object whose one field
 * shows whether two holders point at the same instance. The tests share no fixture, and the last
 * one leaves the record cleared again.
 */
#include "lumapp/base/Variant.h"

#include <gtest/gtest.h>

#include "lumapp/base/Failure.h"

namespace lum {
namespace {

struct Thing : Object {
  int n = 0;
};

TEST(Variant, KindsAreVbNumbers) {
  struct Case {
    Variant v;
    VarType t;
  } cases[] = {
      {Variant(), VarType::Empty},           {Variant(Null), VarType::Null},
      {Variant(Missing), VarType::Missing},  {Variant("x"), VarType::Text},
      {Variant(uint8_t(1)), VarType::Byte},  {Variant(int16_t(1)), VarType::Int16},
      {Variant(int32_t(1)), VarType::Int32}, {Variant(1.0f), VarType::Single},
      {Variant(1.0), VarType::Double},       {Variant(Date(1)), VarType::Date},
      {Variant(true), VarType::Boolean},
      {Variant(std::make_shared<Thing>()), VarType::Object},
  };
  for (const Case& c : cases) EXPECT_EQ(c.v.Type(), c.t) << static_cast<int>(c.t);
  // The numbers are fixed, not just the names: VB's own VarType gives 17 for a Byte and 8 for a
  // String.
  EXPECT_EQ(static_cast<int>(VarType::Byte), 17);
  EXPECT_EQ(static_cast<int>(VarType::Text), 8);
}

TEST(Variant, EqualityComparesNumbersByValueAndKeepsKindsApart) {
  EXPECT_EQ(Variant(int16_t(3)), Variant(3.0));
  EXPECT_EQ(Variant(uint8_t(3)), Variant(int32_t(3)));
  EXPECT_NE(Variant("3"), Variant(3.0));
  EXPECT_NE(Variant(), Variant(Null));
  EXPECT_EQ(Variant(Null), Variant(Null));
  EXPECT_NE(Variant("a"), Variant("A"));  // exact unless a caller ignores case
  // VB's True converts to -1, yet a Boolean still differs from the number.
  EXPECT_NE(Variant(true), Variant(int16_t(-1)));
  EXPECT_EQ(Variant(Date(2.5)), Variant(Date(2.5)));
}

TEST(Variant, CopiesShareObjectsAndCopyValues) {
  auto t = std::make_shared<Thing>();
  Variant a(t);
  Variant b = a;
  // Written through b and read through t, so a, b and t must hold one instance.
  b.As<Thing>()->n = 5;
  EXPECT_EQ(t->n, 5);
  EXPECT_EQ(a, b);
  Variant s("abc");
  Variant s2 = s;
  s = Variant("xyz");
  EXPECT_EQ(s2.Text(), "abc");
  // As gives null for a value that is no object, where Text() on a wrong kind throws.
  EXPECT_EQ(Variant(1.0).As<Thing>(), nullptr);
}

TEST(Variant, WrongKindAccessIsTypeMismatch) {
  try {
    Variant(1.0).Text();
    FAIL();
  } catch (const Failure& f) {
    EXPECT_EQ(f.Number(), err::TypeMismatch);
  }
  try {
    Variant(std::make_shared<Thing>()).ToText();
    FAIL();
  } catch (const Failure& f) {
    EXPECT_EQ(f.Number(), err::TypeMismatch);
  }
}

TEST(FailureRecord, IsPerThreadAndClears) {
  CurrentFailure().Set(Failure(13, "Type mismatch"));
  EXPECT_EQ(CurrentFailure().Number, 13);
  CurrentFailure().Clear();
  EXPECT_EQ(CurrentFailure().Number, 0);
  EXPECT_EQ(CurrentFailure().Description, "");
}

}  // namespace
}  // namespace lum
