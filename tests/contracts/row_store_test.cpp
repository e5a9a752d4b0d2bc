// The row store's own account of its invariants: a store kept by its writers passes every check
// through appends, rewrites, moved rows, the rewrite in row order, widening and compacting, and
// each kind of damage to its arrays is named.
#include "contracts/recordset/RowStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lumapp/contracts/AdoEnums.h"

namespace lum {
namespace {

// A text column T and a whole-number column N, with `n` rows "t0", "t1"... and 0, 1...
RowStore Store(uint32_t n) {
  RowStore s({ColumnInfo{"T", adVarWChar, 0, 0, 0, 0}, ColumnInfo{"N", adInteger, 4, 0, 0, 0}});
  for (uint32_t r = 0; r < n; ++r) {
    s.BeginLoadedRow();
    s.PutText(s.Columns[0], "t" + std::to_string(r));
    s.PutInteger(s.Columns[1], r);
  }
  return s;
}

TEST(RowStoreInvariants, HoldThroughEveryWriter) {
  RowStore s = Store(300);
  const StoreColumn& t = s.Columns[0];
  ASSERT_EQ(s.BrokenInvariant(), "");
  EXPECT_TRUE(t.Stats().AllAscii && t.Stats().FoldSafe && t.Stats().Ordered);

  // A text rewritten in a middle row moves it; the last row's rewrite does not.
  s.Write(10, 0, Variant("señal"));
  s.Write(299, 0, Variant("último"));
  EXPECT_EQ(s.BrokenInvariant(), "");
  EXPECT_FALSE(t.Stats().Ordered);
  EXPECT_EQ(t.Stats().MovedCount, 1u);
  EXPECT_TRUE(t.Stats().IsMoved(10));
  EXPECT_FALSE(t.Stats().IsMoved(299));
  EXPECT_FALSE(t.Stats().AllAscii);
  EXPECT_TRUE(t.Stats().FoldSafe);

  // Neighbouring moved rows, a Null, a row appended after them.
  s.Write(11, 0, Variant("x"));
  s.Write(9, 0, Variant(Null));
  s.Write(12, 0, Variant("\u017Fol"));  // the long s folds to "s"
  const uint32_t added = s.AppendRow();
  s.Write(added, 0, Variant("nueva"));
  EXPECT_EQ(s.BrokenInvariant(), "");
  EXPECT_FALSE(t.Stats().FoldSafe);
  EXPECT_EQ(t.Stats().NextMoved(0, s.Rows), 10u);
  EXPECT_EQ(t.Stats().NextMoved(13, s.Rows), UINT32_MAX);

  // The 65th moved row has the arena rewritten in row order.
  for (uint32_t r = 20; r < 82; ++r) s.Write(r, 0, Variant("m" + std::to_string(r)));
  EXPECT_EQ(s.BrokenInvariant(), "");
  EXPECT_TRUE(t.Stats().Ordered);
  EXPECT_EQ(t.Stats().MovedCount, 0u);
  EXPECT_EQ(s.Read(50, 0), Variant("m50"));
  EXPECT_EQ(s.Read(10, 0), Variant("señal"));
  EXPECT_TRUE(s.Read(9, 0).IsNull());

  // A text in the number column widens it to text, while the row is being loaded.
  s.BeginLoadedRow();
  s.PutNull(s.Columns[0]);
  s.PutText(s.Columns[1], "no es número");
  EXPECT_EQ(s.BrokenInvariant(), "");
  EXPECT_EQ(s.Columns[1].Kind, StoreKind::Text);
  EXPECT_FALSE(s.Columns[1].Stats().AllAscii);

  s.Compact();
  EXPECT_EQ(s.BrokenInvariant(), "");
  EXPECT_EQ(s.Read(5, 1), Variant("5"));
}

TEST(RowStoreInvariants, DamageIsNamed) {
  struct Case {
    const char* what;
    std::function<void(RowStore&)> damage;
    std::string broken;
  };
  const std::vector<Case> cases = {
      {"offsets out of order",
       [](RowStore& s) { std::swap(s.Columns[0].Offsets[3], s.Columns[0].Offsets[4]); },
       "column T: row keys not ascending"},
      {"an offset past the arena",
       [](RowStore& s) {
         s.Columns[0].Offsets[19] = static_cast<uint32_t>(s.Columns[0].Arena.size() + 1);
       },
       "column T: a row key past the arena"},
      {"a text cut off",
       [](RowStore& s) { s.Columns[0].Arena.resize(s.Columns[0].Arena.size() - 1); },
       "column T: a text outside the arena"},
      {"a length reaching into the next row",
       [](RowStore& s) { s.Columns[0].Arena[0] = 4; },  // "t0" is 2 bytes
       "column T: a text in place reaching past the next row's key"},
      {"a null bit past the last row",
       [](RowStore& s) { s.Columns[1].Nulls[0] |= uint64_t{1} << 25; },
       "column N: a null bit past the last row"},
      {"null bits too few", [](RowStore& s) { s.Columns[1].Nulls.clear(); },
       "column N: null bits not sized for the capacity"},
      {"values too few", [](RowStore& s) { s.Columns[1].Data.resize(3); },
       "column N: values not sized for the capacity"},
      {"a byte beyond ASCII in an ASCII column",
       [](RowStore& s) { s.Columns[0].Arena[1] = static_cast<char>(0xC3); },
       "column T: AllAscii with a text beyond ASCII"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RowStore s = Store(20);
    s.Grow(32);  // room past the last row
    ASSERT_EQ(s.BrokenInvariant(), "");
    c.damage(s);
    EXPECT_EQ(s.BrokenInvariant(), c.broken);
  }

  // A fold-safe column whose bytes are changed into the long s.
  RowStore s = Store(3);
  s.Write(2, 0, Variant("\u00F1"));  // ñ: C3 B1, the last row
  ASSERT_FALSE(s.Columns[0].Stats().AllAscii);
  ASSERT_TRUE(s.Columns[0].Stats().FoldSafe);
  ASSERT_EQ(s.BrokenInvariant(), "");
  char* at = s.Columns[0].Arena.data() + s.Columns[0].Offsets[2] + 1;
  at[0] = static_cast<char>(0xC5), at[1] = static_cast<char>(0xBF);  // U+017F
  EXPECT_EQ(s.BrokenInvariant(), "column T: FoldSafe with a text folding to ASCII");
}

}  // namespace
}  // namespace lum
