#include "lumapp/base/Collection.h"

#include <gtest/gtest.h>

#include "support/Failures.h"

#include <memory>
#include <random>
#include <vector>

namespace lum {
namespace {

using test::FailureOf;

TEST(Collection, KeysIgnoreLetterCaseInAllOfUnicode) {
  Collection<int> c;
  c.Add(1, "codigo");
  c.Add(2, "AÑO");
  c.Add(3, "straße");
  struct Case {
    const char* key;
    int expected;
  } cases[] = {{"CODIGO", 1}, {"Codigo", 1}, {"año", 2}, {"aÑo", 2}, {"STRAẞE", 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.key);
    EXPECT_TRUE(c.Exists(k.key));
    EXPECT_EQ(c.Item(std::string_view(k.key)), k.expected);
  }
  EXPECT_FALSE(c.Exists("ano"));
  EXPECT_FALSE(c.Exists("STRASSE"));  // simple case folding: ß is not ss
}

TEST(Collection, FailureNumbers) {
  Collection<int> c;
  c.Add(1, "a");
  EXPECT_EQ(FailureOf([&] { c.Add(2, "A"); }), err::KeyExists);
  EXPECT_EQ(c.Count(), 1);  // the refused item was not added
  EXPECT_EQ(FailureOf([&] { c.Item(std::string_view("b")); }), err::InvalidArgument);
  EXPECT_EQ(FailureOf([&] { c.Remove(std::string_view("b")); }), err::InvalidArgument);
  EXPECT_EQ(FailureOf([&] { c.Item(0); }), err::SubscriptOutOfRange);
  EXPECT_EQ(FailureOf([&] { c.Item(2); }), err::SubscriptOutOfRange);
  EXPECT_EQ(FailureOf([&] { c.Remove(5); }), err::SubscriptOutOfRange);
}

TEST(Collection, OrderSurvivesRemovalsAndKeysFollowTheirItems) {
  Collection<std::string> c;
  for (const char* k : {"a", "b", "c", "d", "e"}) c.Add(std::string(k) + "!", k);
  c.Add("nokey");
  c.Remove(std::string_view("b"));
  c.Remove(1);  // "a"
  std::string order;
  for (const auto& s : c) order += s;
  EXPECT_EQ(order, "c!d!e!nokey");
  EXPECT_EQ(c.Item(std::string_view("E")), "e!");
  EXPECT_EQ(c.PositionOf("e"), 3);
  EXPECT_EQ(c.Item(4), "nokey");
  c.Add("b again", "b");  // a removed key can be used again
  EXPECT_EQ(c.Item(5), "b again");
  c.Add("first", "z", 1);
  EXPECT_EQ(c.Item(1), "first");
  EXPECT_EQ(c.Item(std::string_view("c")), "c!");
  EXPECT_EQ(c.PositionOf("c"), 2);
}

// Adds and removals at the front, the back and in the middle (both halves), each checked against
// a plain list: every item's position and every key's position.
TEST(Collection, PositionsAndKeysStayRightWhereverItemsComeAndGo) {
  Collection<int> c;
  std::vector<std::pair<int, std::string>> model;  // value, key ("" = none)
  std::mt19937 rng(12);
  int next = 0;
  for (int step = 0; step < 3000; ++step) {
    const auto n = static_cast<int32_t>(model.size());
    const unsigned op = rng() % 6;
    if (op < 3 || n == 0) {
      // At the end, at the front, or before a position anywhere.
      const int32_t before = op == 0 || n == 0 ? 0 : op == 1 ? 1 : 1 + int32_t(rng() % unsigned(n));
      const std::string key = rng() % 4 == 0 ? "" : "K" + std::to_string(next);
      c.Add(next, key, before);
      const size_t at = before == 0 ? model.size() : size_t(before - 1);
      model.insert(model.begin() + std::ptrdiff_t(at), {next, key});
      ++next;
    } else if (op == 3) {
      c.Remove(1);
      model.erase(model.begin());
    } else if (op == 4) {
      const int32_t at = 1 + int32_t(rng() % unsigned(n));
      c.Remove(at);
      model.erase(model.begin() + (at - 1));
    } else {
      const auto& victim = model[rng() % model.size()];
      if (victim.second.empty()) continue;
      c.Remove(std::string_view("k" + victim.second.substr(1)));  // by key, other case
      model.erase(model.begin() + (&victim - model.data()));
    }
    ASSERT_EQ(c.Count(), static_cast<int32_t>(model.size()));
    if (step % 50 != 0) continue;
    for (size_t i = 0; i < model.size(); ++i) {
      SCOPED_TRACE(step);
      ASSERT_EQ(c.Item(int32_t(i + 1)), model[i].first);
      if (!model[i].second.empty()) {
        ASSERT_EQ(c.PositionOf(model[i].second), int32_t(i + 1));
        ASSERT_EQ(c.Item(std::string_view(model[i].second)), model[i].first);
      }
    }
  }
}

TEST(Collection, ItemByVariantPicksPositionOrKey) {
  Collection<int> c;
  c.Add(10, "10");
  c.Add(20, "x");
  EXPECT_EQ(c.Item(Variant(int16_t(1))), 10);
  EXPECT_EQ(c.Item(Variant("10")), 10);  // text is a key even when it reads as a number
  EXPECT_EQ(c.Item(Variant("X")), 20);
}

TEST(Collection, HoldsSharedObjects) {
  Collection<std::shared_ptr<int>> c;
  auto p = std::make_shared<int>(4);
  c.Add(p, "k");
  *c.Item(std::string_view("K")) = 9;
  EXPECT_EQ(*p, 9);
  c.Clear();
  EXPECT_EQ(c.Count(), 0);
  EXPECT_FALSE(c.Exists("k"));
}

}  // namespace
}  // namespace lum
