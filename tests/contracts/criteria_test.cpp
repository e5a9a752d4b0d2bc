#include "contracts/recordset/Criteria.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/contracts/AdoEnums.h"

namespace lum {
namespace {

// One text column holding `values`, rows in order.
RowStore TextStore(const std::vector<std::string>& values) {
  RowStore s({ColumnInfo{"T", adVarWChar, 0, 0, 0, 0}});
  for (const auto& v : values) {
    s.AppendRow();
    s.PutText(s.Columns[0], v);
  }
  return s;
}

int32_t FailureNumberOfParse(const char* criteria, const RowStore& s) {
  try {
    Criteria::Parse(criteria, s);
  } catch (const Failure& f) {
    return f.Number();
  }
  return 0;
}

struct LikeCase {
  const char* pattern;
  const char* text;
  bool match;
};

TEST(CriteriaLike, PatternsMatchWithoutRegardToCase) {
  const std::vector<LikeCase> cases = {
      {"abc", "ABC", true},
      {"abc", "abcd", false},
      {"", "", true},
      {"", "a", false},
      {"%", "", true},
      {"%", "anything", true},
      {"ab%", "ABxyz", true},
      {"ab%", "xab", false},
      {"%yz", "abcXYZ", true},
      {"%yz", "yzx", false},
      {"%cd%", "abCDef", true},
      {"%cd%", "abcef", false},
      {"*cd*", "xxcdxx", true},
      {"a%c%e", "aXXcYYe", true},
      {"a%c%e", "aXXcYYeZ", false},
      {"a%c%e", "ace", true},
      {"%b%d%", "abcde", true},
      {"%b%d%", "adcbe", false},
      {"a%%b", "ab", true},
      {"%aa%aa", "aaa", false},  // the segments may not overlap
      {"%aa%aa", "aaaa", true},
      {"a_c", "abc", true},
      {"a_c", "ac", false},
      {"a_c", "añc", true},  // one character of two bytes
      {"%a_c%", "xxabxaxcyy", true},
      {"%a_c%", "xxabxaxxcyy", false},
      {"_", "", false},
      {"__", "ñu", true},
      {"%ñand%", "ÑANDÚ", true},
      {"%ÑANDÚ", "el ñandú", true},
      {"%straße%", "STRASSE", false},  // simple case folding: ß stays one letter
      {"%STRASSE%", "straße", false},
      {"%STRAẞE%", "straße", true},  // capital sharp s folds to ß
      {"%ss%", "Maße", false},
      {"%ss%", "Maſs", true},  // an ASCII value found only in the folded text (long s)
      {"maSS%", "Maſſ", true},
      {"%kelvin", "\u212Aelvin", true},  // the Kelvin sign folds to k
      {"%fin%", "\uFB01n", false},       // the fi ligature stays one letter
      {"_", "\u212A", true},             // one character, whatever its bytes
      {"__x", "\xFF\xFEx", true},         // bytes that are not UTF-8 count one each
      {"%x%", "ñandú", false},
      {"%and%", "ñandú", true},
      {"%σ%", "ΟΔΟΣ", true},
      {"%o''h%", "Tuerca O'Hara", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " vs " + c.text);
    RowStore s = TextStore({c.text});
    std::string crit = "T LIKE '";
    crit += c.pattern;
    crit += "'";
    const Criteria k = Criteria::Parse(crit, s);
    EXPECT_EQ(k.Matches(s, 0), c.match);
  }
}

struct CompareCase {
  const char* criteria;
  const char* text;
  bool match;
};

TEST(CriteriaCompare, TextComparesFoldedBytes) {
  const std::vector<CompareCase> cases = {
      {"T = 'abc'", "ABC", true},   {"T = 'abc'", "abcd", false},
      {"T <> 'abc'", "ABC", false}, {"T < 'b'", "A", true},
      {"T < 'b'", "B", false},      {"T <= 'b'", "B", true},
      {"T > 'ab'", "AB", false},    {"T > 'ab'", "ABC", true},
      {"T >= 'ab'", "aB", true},    {"T = 'ÁRBOL'", "árbol", true},
      {"T > 'a'", "ñ", true},       {"T = 'straße'", "STRASSE", false},
      {"T = 'ǆ'", "ǅ", true},       {"T <> 'σ'", "ς", false},
      {"T = '5'", "5", true},       {"T = 5", "5", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.criteria) + " vs " + c.text);
    RowStore s = TextStore({c.text});
    EXPECT_EQ(Criteria::Parse(c.criteria, s).Matches(s, 0), c.match);
  }
}

TEST(CriteriaParse, AndBindsTighterThanOr) {
  RowStore s({ColumnInfo{"A", adInteger, 4, 0, 0, 0}, ColumnInfo{"B", adInteger, 4, 0, 0, 0}});
  // rows: (a, b) for a, b in 0..1
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 2; ++b) {
      s.AppendRow();
      s.PutInteger(s.Columns[0], a);
      s.PutInteger(s.Columns[1], b);
    }
  struct Case {
    const char* criteria;
    std::vector<uint32_t> rows;
  };
  const std::vector<Case> cases = {
      {"A = 1 OR A = 0 AND B = 1", {1, 2, 3}},
      {"(A = 1 OR A = 0) AND B = 1", {1, 3}},
      {"A = 0 AND B = 0 OR A = 1 AND B = 1", {0, 3}},
      {"a=1 and b=0", {2}},  // keywords and names in any case, no blanks needed
      {"  ", {0, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.criteria);
    const Criteria k = Criteria::Parse(c.criteria, s);
    EXPECT_EQ(k.Select(s, nullptr), c.rows);
    std::vector<uint32_t> byRow;
    for (uint32_t r = 0; r < s.Rows; ++r)
      if (k.Matches(s, r)) byRow.push_back(r);
    EXPECT_EQ(byRow, c.rows);  // row by row and set at a time agree
  }
  // A keyword glued to a name is part of the name.
  EXPECT_EQ(FailureNumberOfParse("A = 1 ORB = 1", s), err::BadArguments);
}

// The block scan against a plain search, at every alignment and near the end of what may be
// read.
TEST(CriteriaScan, FindFoldedAgreesWithAPlainSearch) {
  std::mt19937 gen(7);
  const std::string alphabet = "abcABC-\r\nxyz";
  for (int round = 0; round < 20000; ++round) {
    const size_t n = gen() % 70;
    std::string hay;
    for (size_t i = 0; i < n; ++i) hay += alphabet[gen() % alphabet.size()];
    std::string needle;
    const size_t m = 1 + gen() % 4;
    for (size_t i = 0; i < m; ++i) needle += "abc-\rx"[gen() % 6];
    std::string lower = hay;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const size_t expected = lower.find(needle);
    // The text sits at the start of a larger buffer with junk after it.
    const size_t slack = gen() % 24;
    std::string buffer = hay + std::string(slack, 'a');
    const std::string_view view(buffer.data(), hay.size());
    ASSERT_EQ(FindFolded(view, needle, hay.size() + slack), expected)
        << "hay '" << hay << "' needle '" << needle << "' slack " << slack;
  }
}

// The anchor's block scan against a plain one over the same byte tests, at every alignment and
// near the end of what may be read; and the anchor passes every case variant of its literal.
TEST(CriteriaScan, FindAnchorAgreesWithAPlainSearch) {
  std::mt19937 gen(9);
  const std::vector<std::string> pieces = {"a", "B", "ñ", "Ñ", "ú", "σ", "Σ", "ς", "ß", "ẞ", "-", "k"};
  for (int round = 0; round < 5000; ++round) {
    std::string literal;
    for (size_t i = 0, n = 1 + gen() % 4; i < n; ++i) literal += pieces[gen() % pieces.size()];
    const Criteria::Anchor a = MakeAnchor({FoldCase(literal)}, true);
    if (a.bytes.empty()) continue;
    std::string hay;
    for (size_t i = 0, n = gen() % 40; i < n; ++i) hay += pieces[gen() % pieces.size()];
    if (gen() % 2) hay.insert(hay.size() / 2, Upper(literal));
    size_t expected = std::string::npos;
    for (size_t at = 0; expected == std::string::npos && at + a.bytes.size() <= hay.size(); ++at) {
      bool all = true;
      for (size_t j = 0; j < a.bytes.size(); ++j)
        all = all && a.bytes[j].Passes(static_cast<uint8_t>(hay[at + j]));
      if (all) expected = at;
    }
    const size_t slack = gen() % 40;
    const std::string buffer = hay + std::string(slack, 'a');
    ASSERT_EQ(FindAnchor(std::string_view(buffer.data(), hay.size()), a, hay.size() + slack),
              expected)
        << "literal '" << literal << "' hay '" << hay << "' slack " << slack;
    for (const std::string& variant : {literal, Upper(literal), Lower(literal)})
      EXPECT_NE(FindAnchor(variant, a, variant.size()), std::string::npos) << variant;
  }
}

}  // namespace
}  // namespace lum
