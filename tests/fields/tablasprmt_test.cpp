#include "lumapp/fields/TablasPrmt.h"

#include <gtest/gtest.h>

#include "support/Failures.h"

#include <functional>
#include <string>
#include <vector>

#include "lumapp/base/Failure.h"
#include "lumapp/fields/VistasDef.h"

namespace lum {
namespace {

using test::FailureOf;

TEST(TablasPrmtTest, AddCreatesAnEntryOnceAndKeepsTheFirstRegistration) {
  TablasPrmt t;
  TablaPrmtPtr a = t.Add("clientes", "CODIGO");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Key, "clientes");
  EXPECT_EQ(a->CampoLlave, "CODIGO");
  EXPECT_EQ(a->SepLlave, "'");
  EXPECT_TRUE(a->ValorLlave.IsNull());
  EXPECT_FALSE(a->EsNuevo);
  EXPECT_FALSE(a->Editado);

  TablaPrmtPtr again = t.Add("CLIENTES", "OTRO", "");
  EXPECT_EQ(again, a);
  EXPECT_EQ(a->CampoLlave, "CODIGO");
  EXPECT_EQ(a->SepLlave, "'");
  EXPECT_EQ(t.Count(), 1);

  TablaPrmtPtr b = t.Add("ventas", "NUMERO", "");
  EXPECT_EQ(b->SepLlave, "");
  EXPECT_EQ(t.Count(), 2);

  std::vector<std::string> order;
  for (const TablaPrmtPtr& e : t) order.push_back(e->Key);
  EXPECT_EQ(order, (std::vector<std::string>{"clientes", "ventas"}));
}

TEST(TablasPrmtTest, KeyFieldsWithoutATableShareOneEntry) {
  TablasPrmt t;
  TablaPrmtPtr a = t.Add("", "UNO");
  TablaPrmtPtr b = t.Add("", "DOS");
  EXPECT_EQ(a, b);
  EXPECT_EQ(t.Count(), 1);
  EXPECT_EQ(t.Item(Variant(int32_t{1})), a);
  EXPECT_EQ(a->CampoLlave, "UNO");
}

TEST(TablasPrmtTest, ItemAndExisteItemNeverFail) {
  TablasPrmt t;
  EXPECT_EQ(t.Item(Variant(int32_t{1})), nullptr);
  TablaPrmtPtr a = t.Add("clientes", "CODIGO");
  struct Case {
    Variant index;
    bool found;
  };
  const std::vector<Case> cases = {
      {Variant(int32_t{1}), true},  {Variant("Clientes"), true}, {Variant(int32_t{0}), false},
      {Variant(int32_t{2}), false}, {Variant("nada"), false},    {Variant(Null), false},
      {Variant(1.0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index.ToText());
    EXPECT_EQ(t.Item(c.index) != nullptr, c.found);
    TablaPrmtPtr held = nullptr;
    EXPECT_EQ(t.ExisteItem(c.index, held), c.found);
    EXPECT_EQ(held, c.found ? a : nullptr);
    EXPECT_EQ(t.ExisteItem(c.index), c.found);
  }
  TablaPrmtPtr kept = a;
  EXPECT_FALSE(t.ExisteItem(Variant("nada"), kept));
  EXPECT_EQ(kept, a);  // not found leaves what the argument held
}

TEST(TablasPrmtTest, RemoveOfAMissingEntryFailsToTheCaller) {
  TablasPrmt t;
  t.Add("a", "X");
  t.Add("b", "Y");
  EXPECT_EQ(FailureOf([&] { t.Remove(Variant("zz")); }), err::InvalidArgument);
  EXPECT_EQ(FailureOf([&] { t.Remove(Variant(int32_t{3})); }), err::SubscriptOutOfRange);
  t.Remove(Variant("A"));
  EXPECT_EQ(t.Count(), 1);
  EXPECT_EQ(t.Item(Variant(int32_t{1}))->Key, "b");
}

TEST(VistasDefTest, ViewKeyAndCollectionKeyAreSeparate) {
  VistasDef v;
  EXPECT_EQ(FailureOf([&] { v.Item(Variant(int32_t{1})); }), err::SubscriptOutOfRange);
  VistaDefPtr a = v.Add("Resumen");
  VistaDefPtr b = v.Add("Resumen");
  EXPECT_NE(a, b);
  EXPECT_EQ(v.Count(), 2);
  EXPECT_EQ(a->Key, "Resumen");
  EXPECT_EQ(b->Key, "Resumen");
  EXPECT_EQ(a->StrParametros, "");
  EXPECT_EQ(a->Parametros, nullptr);
  // Without a collection key a view is reachable by position only.
  EXPECT_EQ(FailureOf([&] { v.Item(Variant("Resumen")); }), err::InvalidArgument);

  VistaDefPtr c = v.Add("Detalle", "det");
  EXPECT_EQ(c->Key, "Detalle");
  EXPECT_EQ(v.Item(Variant("DET")), c);
  EXPECT_EQ(v.Item(Variant(int32_t{3})), c);
  EXPECT_EQ(FailureOf([&] { v.Add("Otra", "Det"); }), err::KeyExists);
  EXPECT_EQ(v.Count(), 3);

  EXPECT_EQ(FailureOf([&] { v.Remove(Variant("nada")); }), err::InvalidArgument);
  v.Remove(Variant(int32_t{1}));
  std::vector<VistaDefPtr> order(v.begin(), v.end());
  EXPECT_EQ(order, (std::vector<VistaDefPtr>{b, c}));
}

}  // namespace
}  // namespace lum
