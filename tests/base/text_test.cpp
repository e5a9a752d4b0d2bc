#include "lumapp/base/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  EXPECT_FALSE(EqualsNoCase("STRASSE", "straße"));  // simple folding: one code point to one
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

// Simple case folding, one code point to one, on tricky letters; bytes that are not UTF-8 are
// kept as they are.
TEST(Text, FoldingIsSimpleCaseFolding) {
  struct Case {
    const char* in;
    const char* folded;
  } cases[] = {
      {"Straße", "straße"},   {"STRASSE", "strasse"}, {"STRAẞE", "straße"},
      {"ǅ", "ǆ"},             {"Ǆ", "ǆ"},             {"ΣΑΣ", "σασ"},
      {"σας", "σασ"},         {"İ", "İ"},             {"ı", "ı"},
      {"\u212A", "k"},        {"ſ", "s"},             {"ﬀ", "ﬀ"},
      {"Ω", "ω"},             {"\xC3(x\xFF", "\xC3(x\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(FoldCase(c.in), c.folded);
    std::string buffer;
    EXPECT_EQ(FoldCaseInto(c.in, buffer), c.folded);
    EXPECT_TRUE(EqualsNoCase(c.in, c.folded));
    EXPECT_EQ(CompareNoCase(c.in, c.folded), 0);
  }
  EXPECT_LT(CompareNoCase("Ábaco", "ÁBACOS"), 0);
  EXPECT_GT(CompareNoCase("ábaco", "ABEJA"), 0);  // by code point: á after b
  EXPECT_GT(CompareNoCase("\xFF", "\U0010FFFF"), 0);  // bytes that are not UTF-8 sort last
}

TEST(Text, Utf8DecodingAndEncoding) {
  struct Case {
    const char* in;
    std::vector<int32_t> codePoints;  // -1 for a byte that does not start a valid sequence
  } cases[] = {
      {"añ€😀", {'a', 0xF1, 0x20AC, 0x1F600}},
      {"\xC3", {-1}},
      {"\xC0\xAFz", {-1, -1, 'z'}},
      {"\xED\xA0\x80", {-1, -1, -1}},
      {"\xF4\x90\x80\x80", {-1, -1, -1, -1}},
      {"\xE2\x82", {-1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const std::string_view s = c.in;
    std::vector<int32_t> got;
    for (size_t i = 0; i < s.size();) got.push_back(DecodeUtf8(s, i));
    EXPECT_EQ(got, c.codePoints);
  }
  for (char32_t cp : {U'a', U'\u00F1', U'\u20AC', U'\U0001F600'}) {
    const std::string bytes = Utf8(cp);
    size_t i = 0;
    EXPECT_EQ(DecodeUtf8(bytes, i), static_cast<int32_t>(cp));
    EXPECT_EQ(i, bytes.size());
  }
}

TEST(Text, Utf8Validity) {
  EXPECT_TRUE(IsValidUtf8("ñ€😀"));
  EXPECT_FALSE(IsValidUtf8("\xC3"));          // truncated
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));      // overlong
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // surrogate
  EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));  // beyond U+10FFFF

  // Runs of ASCII are read in words: a sequence at any place before, across or after a word
  // boundary, in texts of every length around two words.
  struct Piece {
    const char* bytes;
    bool valid;
  } pieces[] = {{"\xC3\xB1", true},      {"\xE2\x82\xAC", true}, {"\xF0\x9F\x98\x80", true},
                {"\xC3", false},         {"\x80", false},        {"\xE2\x82", false},
                {"\xED\xA0\x80", false}, {"\xFF", false},        {"\xC1\x81", false},
                {"\xC3\x41", false},     {"\xDF\xBF", true}};
  for (const Piece& p : pieces) {
    for (size_t length = 0; length <= 20; ++length) {
      for (size_t at = 0; at <= length; ++at) {
        std::string s(length, 'a');
        s.insert(at, p.bytes);
        SCOPED_TRACE(testing::Message() << p.bytes << " at " << at << " of " << s.size());
        EXPECT_EQ(IsValidUtf8(s), p.valid);
        EXPECT_FALSE(IsAscii(s));
        EXPECT_TRUE(IsAscii(std::string_view(s).substr(0, at)));
      }
    }
  }
}

// Latin text (ASCII and two-byte sequences) is checked sixteen bytes at a time: any sequence at
// any character boundary of such a text, before, across or after a block boundary, and a
// two-byte sequence cut by the end of the text or by the next block.
TEST(Text, Utf8ValidityAmongTwoByteSequences) {
  const struct Piece {
    const char* bytes;
    bool valid;
  } pieces[] = {{"\xC3\xB1", true},      {"\xE2\x82\xAC", true}, {"\xF0\x9F\x98\x80", true},
                {"\xC3", false},         {"\x80", false},        {"\xE2\x82", false},
                {"\xED\xA0\x80", false}, {"\xFF", false},        {"\xC1\x81", false},
                {"\xC3\x41", false},     {"\xDF\xBF", true},     {"\xC2\xC2\xAC", false},
                {"\xE0\x80\x80", false}, {"\xBF\xBF", false},    {"\xC2", false}};
  for (const char* unit : {"\xC3\xB1", "a\xC2\xAC", "ab\xC3\xBA", "abcdefgh"}) {
    for (const Piece& p : pieces) {
      for (size_t units = 0; units <= 14; ++units) {
        std::string text;
        std::vector<size_t> boundaries = {0};
        for (size_t u = 0; u < units; ++u) {
          for (const char* c = unit; *c; ++c) {
            text += *c;
            if ((static_cast<unsigned char>(*c) & 0xC0) != 0xC0 &&
                (static_cast<unsigned char>(c[1]) & 0xC0) != 0x80)
              boundaries.push_back(text.size());
          }
        }
        for (size_t at : boundaries) {
          std::string s = text;
          s.insert(at, p.bytes);
          SCOPED_TRACE(testing::Message() << unit << " x" << units << ", " << p.bytes << " at "
                                          << at << " of " << s.size());
          EXPECT_EQ(IsValidUtf8(s), p.valid);
        }
      }
    }
  }
}

}  // namespace
TEST(Text, CodePointsCountAndCutOnCharacters) {
  struct Case {
    const char* s;
    size_t count;
    size_t n;
    const char* first;
  } cases[] = {{"", 0, 3, ""},        {"abc", 3, 2, "ab"},     {"ñú", 2, 1, "ñ"},
               {"a¬b", 3, 2, "a¬"},    {"𝄞x", 2, 1, "𝄞"},       {"abc", 3, 5, "abc"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s);
    EXPECT_EQ(CodePoints(c.s), c.count);
    EXPECT_EQ(FirstCodePoints(c.s, c.n), c.first);
  }
}

}  // namespace lum
