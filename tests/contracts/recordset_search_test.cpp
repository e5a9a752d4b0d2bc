// The recordset's searches (Filter, Find forward and backward, with and without a filter in
// force) against a plain reference: every row folded and matched on its own, character by
// character. Rows mix ASCII, accented letters, characters with case variants of other lengths
// (ß/ẞ, å/Å), characters folding to ASCII (the Kelvin sign, the long s), bytes that are not UTF-8,
// Null, and texts rewritten after loading, so that every way the searches skip rows is checked.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "lumapp/base/Text.h"
#include "lumapp/contracts/Recordset.h"

namespace lum {
namespace {

// A text's folded characters; a byte that is not UTF-8 stands for itself.
std::vector<int32_t> FoldedChars(std::string_view s) {
  std::vector<int32_t> out;
  for (size_t i = 0; i < s.size();) out.push_back(NextFolded(s, i));
  return out;
}

// LIKE on folded characters: % and * any run, _ one character.
bool LikeRef(const std::vector<int32_t>& t, const std::vector<int32_t>& p) {
  std::vector<char> prev(t.size() + 1, 0), cur(t.size() + 1, 0);
  prev[0] = 1;
  for (size_t j = 1; j <= p.size(); ++j) {
    const int32_t pc = p[j - 1];
    const bool run = pc == '%' || pc == '*';
    cur[0] = run && prev[0];
    for (size_t i = 1; i <= t.size(); ++i)
      cur[i] = run ? (prev[i] || cur[i - 1]) : (prev[i - 1] && (pc == '_' || pc == t[i - 1]));
    prev.swap(cur);
  }
  return prev[t.size()];
}

// A text with bytes beyond ASCII written as \xNN, for failure messages.
std::string Escaped(std::string_view s) {
  std::string out;
  for (unsigned char ch : s) {
    if (ch < 0x80) {
      out += static_cast<char>(ch);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", ch);
      out += buf;
    }
  }
  return out;
}

struct Clause {
  std::string criteria;
  bool like;
  std::string value;
};

bool MatchesRef(const Clause& c, const Variant& v) {
  if (v.IsNull()) return false;
  const auto t = FoldedChars(v.Text());
  const auto p = FoldedChars(c.value);
  return c.like ? LikeRef(t, p) : t == p;
}

// Pieces of the rows and patterns.
const std::vector<std::string> kPieces = {
    "a",  "B",  "c",  "k",  "K",  "s",  "S",  " ",  "ñ",       "Ñ",       "ú",      "Ú",
    "ß",  "ẞ",  "å",  "Å",  "\u212B",  "σ",  "Σ",  "ς",  "é", "\u212A",  "ſ",       "\xC3",   "z"};

// Rows may hold bytes that are not UTF-8 (`valid` false); patterns do not: a byte of a pattern
// that is not UTF-8 is compared with the bytes of the row's folding, not with its characters.
std::string RandomText(std::mt19937& gen, size_t maxPieces, bool foldSafe, bool valid) {
  std::string s;
  const size_t n = gen() % (maxPieces + 1);
  for (size_t i = 0; i < n; ++i) {
    const std::string& piece = kPieces[gen() % kPieces.size()];
    if (foldSafe && (piece == "\u212A" || piece == "ſ")) continue;
    if (valid && piece == "\xC3") continue;
    s += piece;
  }
  return s;
}

Clause RandomClause(std::mt19937& gen) {
  std::string value;
  const size_t n = 1 + gen() % 3;
  const bool like = gen() % 5 != 0;
  if (like && gen() % 3) value += '%';
  for (size_t i = 0; i < n; ++i) {
    value += RandomText(gen, 1, false, true);
    if (like && gen() % 6 == 0) value += gen() % 2 ? "_" : "%";
  }
  if (like && gen() % 3) value += '%';
  std::string quoted;
  for (char ch : value) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
  return {std::string("T ") + (like ? "LIKE" : "=") + " '" + quoted + "'", like, value};
}

class Searches : public ::testing::Test {
 protected:
  // Rows of random text (one in eight Null); `edits` of them rewritten afterwards, some to Null.
  void Build(std::mt19937& gen, size_t rows, size_t edits, bool foldSafe) {
    rs = std::make_shared<Recordset>();
    rs->Fields().Append("T", adVarWChar);
    rs->Fields().Append("N", adInteger);
    rs->Open();
    values.clear();
    for (size_t i = 0; i < rows; ++i) {
      const Variant v = gen() % 8 == 0 ? Variant(Null) : Variant(RandomText(gen, 6, foldSafe, false));
      rs->AddNew();
      rs->Value("T", v);
      rs->Value("N", static_cast<int32_t>(i));
      values.push_back(v);
    }
    for (size_t e = 0; e < edits; ++e) {
      const auto row = gen() % rows;
      const Variant v = gen() % 10 == 0 ? Variant(Null) : Variant(RandomText(gen, 6, foldSafe, false));
      rs->Bookmark(Variant(static_cast<double>(row) + 1));
      rs->Value("T", v);
      values[row] = v;
    }
  }

  // The rows (N) the visible rows show, in order.
  std::vector<int32_t> Visible() {
    std::vector<int32_t> out;
    if (rs->RecordCount() == 0) return out;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) out.push_back(rs->Value("N").Int32());
    return out;
  }

  // Every search of `c` over the rows `shown` (ascending N) agrees with the reference.
  void CheckSearches(const Clause& c, const std::vector<int32_t>& shown) {
    std::vector<int32_t> expected;
    for (int32_t r : shown)
      if (MatchesRef(c, values[static_cast<size_t>(r)])) expected.push_back(r);
    std::vector<int32_t> found;
    if (!shown.empty()) {
      rs->MoveFirst();
      for (rs->Find(c.criteria); !rs->Eof(); rs->Find(c.criteria, 1))
        found.push_back(rs->Value("N").Int32());
    }
    EXPECT_EQ(found, expected) << "Find forward";
    found.clear();
    if (!shown.empty()) {
      rs->MoveLast();
      for (rs->Find(c.criteria, 0, adSearchBackward); !rs->Bof();
           rs->Find(c.criteria, 1, adSearchBackward))
        found.insert(found.begin(), rs->Value("N").Int32());
    }
    EXPECT_EQ(found, expected) << "Find backward";
  }

  std::shared_ptr<Recordset> rs;
  std::vector<Variant> values;
};

TEST_F(Searches, AgreeWithPlainRowByRowMatching) {
  std::mt19937 gen(12);
  struct Shape {
    const char* what;
    size_t rows, edits;
    bool foldSafe;
  };
  const Shape shapes[] = {
      {"as loaded", 300, 0, true},
      {"a few rows rewritten", 300, 6, true},
      {"many rows rewritten (texts put back in order)", 300, 200, true},
      {"characters folding to ASCII", 300, 6, false},
      {"long: backward searches over several blocks", 10000, 30, true},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    Build(gen, shape.rows, shape.edits, shape.foldSafe);
    std::vector<int32_t> all(shape.rows);
    for (size_t i = 0; i < shape.rows; ++i) all[i] = static_cast<int32_t>(i);
    const int patterns = shape.rows > 1000 ? 12 : 150;
    for (int k = 0; k < patterns; ++k) {
      const Clause c = RandomClause(gen);
      SCOPED_TRACE(Escaped(c.criteria));
      rs->Filter("");
      CheckSearches(c, all);

      rs->Filter(c.criteria);
      std::vector<int32_t> expected;
      for (int32_t r : all)
        if (MatchesRef(c, values[static_cast<size_t>(r)])) expected.push_back(r);
      EXPECT_EQ(Visible(), expected) << "Filter";

      // With a filter in force: a dense one and a sparse one.
      for (const char* filter : {"N > 20", "(N < 15 OR N > 280 OR N = 150)"}) {
        SCOPED_TRACE(filter);
        rs->Filter(filter);
        const std::vector<int32_t> shown = Visible();
        CheckSearches(c, shown);
        // Narrowing the filter in force, and the same clauses in the other order.
        std::vector<int32_t> both;
        for (int32_t r : shown)
          if (MatchesRef(c, values[static_cast<size_t>(r)])) both.push_back(r);
        rs->Filter(std::string(filter) + " AND " + c.criteria);
        EXPECT_EQ(Visible(), both) << "narrowed";
        rs->Filter(c.criteria + " AND " + filter);
        EXPECT_EQ(Visible(), both) << "other order";
      }
    }
  }
}

// An OR of equalities on one column is answered in one pass over a set of the values; it keeps
// the rows each equality would, together with the other operands.
TEST_F(Searches, OrOfEqualitiesAgreesWithEachEquality) {
  std::mt19937 gen(5);
  Build(gen, 400, 10, true);
  for (int round = 0; round < 40; ++round) {
    std::vector<Clause> eqs;
    std::string criteria;
    const int n = 2 + static_cast<int>(gen() % 40);
    for (int i = 0; i < n; ++i) {
      Clause c = RandomClause(gen);
      if (c.like) {
        // An equality with a stored text, in another letter case, most of the time.
        const Variant& v = values[gen() % values.size()];
        c.like = false;
        c.value = v.IsNull() ? "x" : (gen() % 2 ? Upper(v.Text()) : v.Text());
        std::string quoted;
        for (char ch : c.value) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
        c.criteria = "T = '" + quoted + "'";
      }
      criteria += (i ? " OR " : "") + c.criteria;
      eqs.push_back(c);
    }
    criteria += " OR N = 7 OR N = 300 OR T = NULL";
    SCOPED_TRACE(Escaped(criteria));
    std::vector<int32_t> expected;
    for (size_t r = 0; r < values.size(); ++r) {
      bool keep = r == 7 || r == 300 || values[r].IsNull();
      for (const Clause& c : eqs) keep = keep || MatchesRef(c, values[r]);
      if (keep) expected.push_back(static_cast<int32_t>(r));
    }
    rs->Filter(criteria);
    EXPECT_EQ(Visible(), expected);
  }
}

}  // namespace
}  // namespace lum
