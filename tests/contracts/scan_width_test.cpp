// The searches give the same rows whichever block width the scans use: each case runs with
// 16-byte blocks and with 32-byte blocks (where the processor has AVX2) and is compared with a
// plain reference that folds every row and matches it character by character. The rows put the
// searched texts at every offset of texts whose lengths lie around the block widths, next to
// bytes that are not UTF-8, near misses and rows rewritten after loading.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "contracts/recordset/Criteria.h"
#include "contracts/recordset/CriteriaScan.h"
#include "lumapp/base/Text.h"
#include "lumapp/contracts/Recordset.h"

namespace lum {
namespace {

// Text lengths on both sides of one, two and four blocks.
constexpr size_t kLengths[] = {15, 16, 17, 31, 32, 33, 63, 64, 65};

class ScanWidths : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ForceScanWidth(GetParam());
    if (ScanWidth() != GetParam()) GTEST_SKIP() << "the processor has no AVX2";
  }
  void TearDown() override { ForceScanWidth(0); }
};

INSTANTIATE_TEST_SUITE_P(Blocks, ScanWidths, ::testing::Values(16, 32),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Of" + std::to_string(info.param) + "Bytes";
                         });

TEST_P(ScanWidths, TheSwitchSetsTheWidth) { EXPECT_EQ(ScanWidth(), GetParam()); }

// ---------------------------------------------------------------------------------------------
// The reference.

std::vector<int32_t> FoldedChars(std::string_view s) {
  std::vector<int32_t> out;
  for (size_t i = 0; i < s.size();) out.push_back(NextFolded(s, i));
  return out;
}

// LIKE on folded characters: % any run, _ one character.
bool LikeRef(const std::vector<int32_t>& t, const std::vector<int32_t>& p) {
  std::vector<char> prev(t.size() + 1, 0), cur(t.size() + 1, 0);
  prev[0] = 1;
  for (const int32_t pc : p) {
    cur[0] = pc == '%' && prev[0];
    for (size_t i = 1; i <= t.size(); ++i)
      cur[i] = pc == '%' ? (prev[i] || cur[i - 1]) : (prev[i - 1] && (pc == '_' || pc == t[i - 1]));
    prev.swap(cur);
  }
  return prev[t.size()];
}

struct Search {
  bool like;          // LIKE, else =
  std::string value;  // the pattern or the value, as written between the quotes (unquoted)
  std::string Criteria() const {
    std::string quoted;
    for (char ch : value) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
    return std::string("T ") + (like ? "LIKE" : "=") + " '" + quoted + "'";
  }
  bool Matches(const Variant& v) const {
    if (v.IsNull()) return false;
    const auto t = FoldedChars(v.Text());
    const auto p = FoldedChars(value);
    return like ? LikeRef(t, p) : t == p;
  }
};

std::string Escaped(std::string_view s) {
  std::string out;
  for (unsigned char ch : s) {
    if (ch >= 0x20 && ch < 0x80) {
      out += static_cast<char>(ch);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", ch);
      out += buf;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// The rows.

// Rows of every length of kLengths holding `needle` at every offset, the other bytes noise drawn
// from `noise` (single bytes: ASCII letters of the needles, a lead byte and a continuation byte
// that are not UTF-8 on their own).
std::vector<Variant> AtEveryOffset(const std::vector<std::string>& needles, std::mt19937& gen) {
  static const std::string noise = "xaBnZ \xC3\xBA";
  std::vector<Variant> rows;
  for (const std::string& needle : needles)
    for (size_t length : kLengths)
      for (size_t at = 0; at + needle.size() <= length; ++at) {
        std::string s;
        while (s.size() < at) s += noise[gen() % noise.size()];
        s += needle;
        while (s.size() < length) s += noise[gen() % noise.size()];
        rows.emplace_back(s);
      }
  return rows;
}

// A text of `length` bytes: `word` repeated, cut to the length.
std::string Repeated(std::string_view word, size_t length) {
  std::string s;
  while (s.size() < length) s += word;
  s.resize(length);
  return s;
}

struct Case {
  const char* what;
  std::vector<Variant> rows;
  // Rows rewritten after loading (row, new value): their texts then lie out of row order.
  std::vector<std::pair<size_t, Variant>> edits;
  std::vector<Search> searches;
};

std::vector<Case> Cases() {
  std::mt19937 gen(31);
  std::vector<Case> cases;
  const std::vector<Search> contains = {
      {true, "%ab%"},   {true, "%AB%"},    {true, "%ñú%"},     {true, "%NÚÑEZ%"}, {true, "%σ%"},
      {true, "%a_b%"},  {true, "%ñ_ú%"},   {true, "ab%"},      {true, "%ab"},     {true, "%a%b%"},
      {true, "%ñú"},    {true, "ÑÚ%"},     {true, "%bn%"},     {true, "%z x%"},   {true, "%x%ú%z%"},
      {true, "%núñez"}, {true, "%ab%ab%"}, {true, "%abxabx%"},
  };
  cases.push_back({"ASCII at every offset of every length",
                   AtEveryOffset({"ab", "AB", "aB"}, gen),
                   {},
                   contains});
  cases.push_back({"accented letters at every offset of every length",
                   AtEveryOffset({"ñú", "ÑÚ", "ñÚ"}, gen),
                   {},
                   contains});
  cases.push_back({"accented words at every offset of every length",
                   AtEveryOffset({"núñez", "NúÑez", "nuñez"}, gen),
                   {},
                   contains});
  // σ, Σ and ς differ in both bytes: the byte tests of their places also pass ϣ, which is none.
  cases.push_back({"letters whose cases differ in two bytes at every offset",
                   AtEveryOffset({"σ", "Σ", "ς", "\u03E3"}, gen),
                   {},
                   contains});
  {
    // Rows rewritten after loading: a few (searched one by one among the hits), then so many
    // that the texts are put back in row order.
    Case few{"a few rows rewritten", AtEveryOffset({"ab", "ñú"}, gen), {}, contains};
    Case many{"many rows rewritten", few.rows, {}, contains};
    for (size_t k = 0; k < few.rows.size(); k += 97)
      few.edits.emplace_back(k,
                             k % 3 == 0 ? Variant(Null) : Variant(Repeated("xÑÚab", 17 + k % 20)));
    for (size_t k = 0; k < many.rows.size(); k += 3)
      many.edits.emplace_back(k,
                              k % 7 == 0 ? Variant(Null) : Variant(Repeated("zAB ñ", 15 + k % 51)));
    cases.push_back(std::move(few));
    cases.push_back(std::move(many));
  }
  {
    // Whole texts around the block widths, equal or nearly equal in every letter case.
    Case equal{"equality", {}, {}, {}};
    for (size_t length : kLengths) {
      const std::string word = Repeated("abñúz ", length);
      for (const std::string& row : {word, Upper(word), word + "x", "x" + word, word.substr(1),
                                     word.substr(0, word.size() - 1)})
        equal.rows.emplace_back(row);
      equal.rows.emplace_back(Null);
      equal.searches.push_back({false, word});
      equal.searches.push_back({false, Upper(word)});
      equal.searches.push_back({true, Upper(word)});  // LIKE without wildcards
      equal.searches.push_back({true, word.substr(0, length / 2) + "%"});
    }
    equal.edits = {{3, Variant(Repeated("ABÑÚZ ", 16))}, {10, Variant(Null)}};
    for (const char* v : {"", "ab", "AB", "ñú", "quito", "QUITO", "Quito "})
      equal.rows.emplace_back(v);
    for (const char* v : {"ab", "ñú", "ÑÚ", "quito", ""}) equal.searches.push_back({false, v});
    cases.push_back(std::move(equal));
  }
  {
    // Bytes that are not UTF-8 around and inside the searched letters.
    Case broken{"bytes that are not UTF-8", {}, {}, contains};
    for (const char* v : {"\xC3\xC3\xBA", "\xC3\xB1\xC3", "\xC3\xB1\xC3\xBA",
                          "a\xC3"
                          "b",
                          "\xE1\xBA\xC3\xB1\xC3\xBA", "\xFF\xC3\x91\xC3\x9A\xFE", "\xBA\xC3\xB1",
                          "n\xC3\xBA\xC3\xB1\xC3"
                          "ez",
                          "N\xC3\x9A\xC3\x91"
                          "EZ\xC3"})
      for (size_t length : kLengths) {
        const std::string text(v);
        broken.rows.emplace_back(Repeated("x", length - text.size()) + text);
        broken.rows.emplace_back(text + Repeated("ab", length - text.size()));
      }
    broken.searches.push_back({false, "\xC3\xB1\xC3\xBA"});
    cases.push_back(std::move(broken));
  }
  {
    // A column holding characters that fold to ASCII (the Kelvin sign, the long s): ASCII values
    // match them too.
    Case kelvin{"characters folding to ASCII",
                AtEveryOffset({"k", "\u212A", "s", "\u017F"}, gen),
                {},
                {{true, "%k%"},
                 {true, "%K%"},
                 {true, "%s%"},
                 {true, "%ks%"},
                 {true, "%ab%"},
                 {true, "k%"},
                 {false, "k"}}};
    cases.push_back(std::move(kelvin));
  }
  return cases;
}

// The rows (N) a recordset shows, in order.
std::vector<int32_t> Visible(Recordset& rs) {
  std::vector<int32_t> out;
  if (rs.RecordCount() == 0) return out;
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) out.push_back(rs.Value("N").Int32());
  return out;
}

TEST_P(ScanWidths, SearchesAgreeWithThePlainReference) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    Recordset rs;
    rs.Fields().Append("T", adVarWChar);
    rs.Fields().Append("N", adInteger);
    rs.Fields().Append("ODD", adBoolean);
    rs.Open();
    std::vector<Variant> values = c.rows;
    for (size_t i = 0; i < values.size(); ++i) {
      rs.AddNew();
      rs.Value("T", values[i]);
      rs.Value("N", static_cast<int32_t>(i));
      rs.Value("ODD", i % 2 == 1);
    }
    for (const auto& [row, value] : c.edits) {
      rs.Bookmark(Variant(static_cast<double>(row) + 1));
      rs.Value("T", value);
      values[row] = value;
    }
    for (const Search& s : c.searches) {
      const std::string criteria = s.Criteria();
      SCOPED_TRACE(Escaped(criteria));
      std::vector<int32_t> expected, odd;
      for (size_t r = 0; r < values.size(); ++r)
        if (s.Matches(values[r])) {
          expected.push_back(static_cast<int32_t>(r));
          if (r % 2) odd.push_back(static_cast<int32_t>(r));
        }
      rs.Filter("");
      rs.Filter(criteria);
      EXPECT_EQ(Visible(rs), expected) << "Filter";
      rs.Filter("");
      std::vector<int32_t> found;
      rs.MoveFirst();
      for (rs.Find(criteria); !rs.Eof(); rs.Find(criteria, 1))
        found.push_back(rs.Value("N").Int32());
      EXPECT_EQ(found, expected) << "Find forward";
      found.clear();
      rs.MoveLast();
      for (rs.Find(criteria, 0, adSearchBackward); !rs.Bof();
           rs.Find(criteria, 1, adSearchBackward))
        found.insert(found.begin(), rs.Value("N").Int32());
      EXPECT_EQ(found, expected) << "Find backward";
      // Within a filter that keeps every other row: the searches of the listed rows.
      const std::string oddRows = "ODD = True";
      rs.Filter(oddRows);
      found.clear();
      rs.MoveFirst();
      for (rs.Find(criteria); !rs.Eof(); rs.Find(criteria, 1))
        found.push_back(rs.Value("N").Int32());
      EXPECT_EQ(found, odd) << "Find among every other row";
      rs.Filter(oddRows + " AND " + criteria);
      EXPECT_EQ(Visible(rs), odd) << "Filter of every other row";
    }
  }
}

// The block scans themselves against a plain search: every length around the block widths, the
// searched bytes at every offset or cut by the text's end (the rest of them after it), and every
// amount of what may be read past the text up to more than a block, holding the searched bytes:
// a scan may read them but never report them.
TEST_P(ScanWidths, BlockScansAgreeWithAPlainSearch) {
  std::mt19937 gen(17);
  const std::vector<std::string> needles = {"a", "ab", "abz", "ñú", "núñez", "ab ab ab ab ab ab"};
  for (const std::string& literal : needles) {
    const std::string folded = FoldCase(literal);
    const Criteria::Anchor anchor = MakeAnchor({folded}, true);
    ASSERT_FALSE(anchor.bytes.empty());
    const size_t m = literal.size();
    for (size_t length : kLengths)
      for (size_t at = 0; at + m <= length + 1; ++at) {
        // Noise with near misses ("xaB") or without ("xwq"); the literal at `at` in either case,
        // or, where it no longer fits, all but its last byte at the end.
        const std::string noise = gen() % 2 ? "xaB" : "xwq";
        const std::string text = gen() % 2 ? Upper(literal) : literal;
        std::string hay;
        while (hay.size() < at) hay += noise[gen() % noise.size()];
        hay += text;
        while (hay.size() < length) hay += noise[gen() % noise.size()];
        const std::string after = hay.substr(length);
        hay.resize(length);
        for (size_t slack = 0; slack <= 40; slack += gen() % 5 + 1) {
          SCOPED_TRACE("needle '" + Escaped(literal) + "' hay '" + Escaped(hay) + "' slack " +
                       std::to_string(slack));
          // In a block of exactly its size, so that a read past it is a fault for ASan.
          const std::string bytes = hay + (after + Repeated(literal, slack)).substr(0, slack);
          const std::vector<char> buffer(bytes.begin(), bytes.end());
          const std::string_view view(buffer.data(), hay.size());
          size_t plain = std::string::npos, plainAnchor = std::string::npos;
          for (size_t p = 0; p + folded.size() <= hay.size() && plain == std::string::npos; ++p)
            if (FoldCase(hay.substr(p, folded.size())) == folded) plain = p;
          for (size_t p = 0; p + anchor.bytes.size() <= hay.size(); ++p) {
            bool all = true;
            for (size_t j = 0; j < anchor.bytes.size(); ++j)
              all = all && anchor.bytes[j].Passes(static_cast<uint8_t>(hay[p + j]));
            if (all) {
              plainAnchor = p;
              break;
            }
          }
          if (IsAscii(folded)) {
            ASSERT_EQ(FindFolded(view, folded, buffer.size()), plain);
          }
          ASSERT_EQ(FindAnchor(view, anchor, buffer.size()), plainAnchor);
        }
      }
  }
}

}  // namespace
}  // namespace lum
