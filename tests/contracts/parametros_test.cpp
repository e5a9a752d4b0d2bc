// cParametros / cParametro: the nine-argument add, order, positions, keyword, value, list text.
#include <gtest/gtest.h>

#include "lumapp/base/Failure.h"
#include "lumapp/contracts/companions/cParametros.h"

namespace lum {
namespace {

TEST(Parametros, AddKeepsEveryArgumentAndTheOrder) {
  cParametros ps;
  auto a = ps.Add("TipoComprobante", "TEXTO", "", Variant(), "comprobantes", Variant("FAC"), true,
                  "ESCOGERCOMPROBANTE", "");
  auto b = ps.Add("Fecha", "Fecha", "la fecha", Variant("01/01/2024"), "", Variant(), false,
                  "FECHA", "dd/mm/yyyy");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(ps.Count(), 2);
  EXPECT_EQ(ps.Item(1), a);
  EXPECT_EQ(ps.Item(2), b);
  EXPECT_EQ(a->Nombre, "TipoComprobante");
  EXPECT_EQ(a->Tipo, "TEXTO");
  EXPECT_EQ(a->Tabla, "comprobantes");
  EXPECT_EQ(a->Valor.ToText(), "FAC");
  EXPECT_TRUE(a->TieneValor);
  EXPECT_EQ(a->PalabraClave(), "ESCOGERCOMPROBANTE");
  EXPECT_EQ(b->Descripcion, "la fecha");
  EXPECT_EQ(b->ValorPredeterminado.ToText(), "01/01/2024");
  EXPECT_TRUE(b->Valor.IsEmpty());
  EXPECT_FALSE(b->TieneValor);
  EXPECT_EQ(b->Formato, "dd/mm/yyyy");
  EXPECT_EQ(a->Objeto, nullptr);
}

TEST(Parametros, SameNameTwiceIsTwoParameters) {
  cParametros ps;
  auto a = ps.Add("TipoDocumento", "TEXTO", "", Variant(), "", Variant("A"), true, "DEVCLT", "");
  auto b = ps.Add("tipodocumento", "TEXTO", "", Variant(), "", Variant("B"), true, "DOCVENTA", "");
  EXPECT_EQ(ps.Count(), 2);
  EXPECT_NE(a, b);
  EXPECT_EQ(ps.Buscar("TIPODOCUMENTO"), a);  // the first one of that name
  EXPECT_EQ(ps.Buscar("Otro"), nullptr);
}

TEST(Parametros, ValueIsReplacedThroughTheItem) {
  cParametros ps;
  ps.Add("Mes", "Texto", "", Variant(), "", Variant("2024-01"), true, "MESACT", "");
  ps.Item(1)->Valor = Variant("2024-02");
  EXPECT_EQ(ps.Item(1)->Valor.ToText(), "2024-02");
  EXPECT_EQ(ps.Item(1)->PalabraClave(), "MESACT");
}

TEST(Parametros, PositionOutsideTheSetFailsWith9) {
  cParametros ps;
  ps.Add("A", "TEXTO", "", Variant(), "", Variant(), false, "", "");
  for (int32_t i : {0, 2, -1}) {
    SCOPED_TRACE(i);
    try {
      ps.Item(i);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
      EXPECT_EQ(f.Number(), err::SubscriptOutOfRange);
    }
  }
}

TEST(Parametros, TextListsNamesAndValues) {
  cParametros ps;
  EXPECT_EQ(ps.Texto(), "");
  ps.Add("Tipo", "TEXTO", "", Variant(), "", Variant("FAC"), true, "", "");
  ps.Add("Mes", "TEXTO", "", Variant(), "", Variant(), false, "", "");
  ps.Add("Nulo", "TEXTO", "", Variant(), "", Variant(Null), true, "", "");
  auto o = ps.Add("Obj", "TEXTO", "", Variant(), "", Variant(), true, "", "");
  o->Valor = Variant(std::make_shared<cParametros>());
  EXPECT_EQ(ps.Texto(), "Tipo=FAC, Mes, Nulo=, Obj=");
  ps.Clear();
  EXPECT_EQ(ps.Count(), 0);
}

}  // namespace
}  // namespace lum
