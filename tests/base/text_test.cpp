#include "lumapp/base/Text.h"

#include <gtest/gtest.h>

namespace lum {
namespace {

TEST(Text, CaseMappingIsFullUnicode) {
  struct Case {
    const char* in;
    const char* upper;
    const char* lower;
  } cases[] = {
      {"sí", "SÍ", "sí"},
      {"Ñandú", "ÑANDÚ", "ñandú"},
      {"straße", "STRASSE", "straße"},
      {"abc-XYZ 09", "ABC-XYZ 09", "abc-xyz 09"},
      {"İstanbul", "İSTANBUL", "i̇stanbul"},  // root locale, not Turkish
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(Upper(c.in), c.upper);
    EXPECT_EQ(Lower(c.in), c.lower);
  }
}

TEST(Text, ComparisonIgnoringCase) {
  EXPECT_TRUE(EqualsNoCase("CÓDIGO", "código"));
  EXPECT_TRUE(EqualsNoCase("STRASSE", "straße"));
  EXPECT_FALSE(EqualsNoCase("codigo", "código"));
  EXPECT_FALSE(EqualsNoCase("ab", "abc"));
  EXPECT_EQ(CompareNoCase("apple", "BANANA"), -1);
  EXPECT_EQ(CompareNoCase("Zeta", "alfa"), 1);
  EXPECT_EQ(CompareNoCase("ÁRBOL", "árbol"), 0);
}

TEST(Text, TrimRemovesBlanksOnly) {
  EXPECT_EQ(Trim("  a b  "), "a b");
  EXPECT_EQ(Trim("\ta\t"), "\ta\t");
  EXPECT_EQ(LTrim("  x "), "x ");
  EXPECT_EQ(RTrim("  x "), "  x");
  EXPECT_EQ(Trim("   "), "");
}

TEST(Text, SplitOnTheNotSignCodePoint) {
  // "¬" is C2 AC; "ì" (C3 AC) and "Ĭ" (C4 AC) share its second byte and must not split.
  const auto parts = Split("AìB¬CĬ¬¬D", kNot);
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[0], "AìB");
  EXPECT_EQ(parts[1], "CĬ");
  EXPECT_EQ(parts[2], "");
  EXPECT_EQ(parts[3], "D");
  EXPECT_EQ(Split("", kNot).size(), 1u);
  const auto limited = Split("a;b;c;d", ";", 3);
  ASSERT_EQ(limited.size(), 3u);
  EXPECT_EQ(limited[2], "c;d");
}

TEST(Text, Utf8Validity) {
  EXPECT_TRUE(IsValidUtf8("ñ€😀"));
  EXPECT_FALSE(IsValidUtf8("\xC3"));          // truncated
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));      // overlong
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // surrogate
  EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));  // beyond U+10FFFF
}

}  // namespace
}  // namespace lum
