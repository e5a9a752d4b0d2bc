// The record editing state of a section: new, edited, cancelled, accepted, per table entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lumapp/base/Convert.h"
#include "sections/secciones_fixture.h"

namespace lum::test {
namespace {

class EdicionTest : public ::testing::Test {
 protected:
  EdicionTest()
      : s(SeccionDe({{"Numero", "NUMERO", "factura", "numero", "LLAVE"},
                     {"Cliente", "TEXTO", "factura", "cliente", "", "CONTADO"},
                     {"Linea", "NUMERO", "detalle", "linea", "LLAVE", "1"}})) {}
  TablaPrmtPtr Tabla(const char* key) { return s->Campos()->Tbls->Item(Variant(key)); }
  cCampoPtr Campo(const char* nombre) { return s->Campos()->Item("F-" + std::string(nombre)); }
  bool AlgunoModificado() {
    for (const cCampoPtr& f : *s->Campos())
      if (f->FueModificado) return true;
    return false;
  }
  static RecordsetPtr Registro(const char* cliente) {
    return UnaFila({{"Numero", Variant(7.0)}, {"Cliente", Variant(cliente)}});
  }

  SeccionesEntorno entorno;
  cSeccionPtr s;
};

enum class Estado { Quieto, Nuevo, Editado, NuevoYEditado };
enum class Op { Nuevo, EditarR, Cancelar, CancelarR, Guardar, GuardarR };

// State × operation → state of the entry, the value of a field the user had typed into, whether
// the refusal was shown. Reaching a state: "quieto" is a record loaded from ACME and accepted;
// "editado" a reload from BETA; "nuevo" the default CONTADO; "nuevo y editado" a new record then
// taken into editing without a recordset. The operations with a recordset read GAMMA.
TEST_F(EdicionTest, StateTableOfEveryStateAndOperation) {
  struct Caso {
    Estado desde;
    Op op;
    bool esNuevo, editado;
    const char* cliente;
    bool rechazo;
  } casos[] = {
      {Estado::Quieto, Op::Nuevo, true, false, "CONTADO", false},
      {Estado::Nuevo, Op::Nuevo, true, false, "CONTADO", false},
      {Estado::Editado, Op::Nuevo, false, true, "TECLEADO", true},
      {Estado::NuevoYEditado, Op::Nuevo, true, true, "TECLEADO", true},
      {Estado::Quieto, Op::EditarR, false, true, "GAMMA", false},
      {Estado::Nuevo, Op::EditarR, true, true, "GAMMA", false},
      {Estado::Editado, Op::EditarR, false, true, "GAMMA", false},
      {Estado::NuevoYEditado, Op::EditarR, true, true, "GAMMA", false},
      // Cancelling without a recordset goes back to the value the edit started from.
      {Estado::Quieto, Op::Cancelar, false, false, "ACME", false},
      {Estado::Nuevo, Op::Cancelar, false, false, "CONTADO", false},
      {Estado::Editado, Op::Cancelar, false, false, "BETA", false},
      {Estado::NuevoYEditado, Op::Cancelar, false, false, "CONTADO", false},
      {Estado::Quieto, Op::CancelarR, false, false, "GAMMA", false},
      {Estado::Nuevo, Op::CancelarR, false, false, "GAMMA", false},
      {Estado::Editado, Op::CancelarR, false, false, "GAMMA", false},
      {Estado::NuevoYEditado, Op::CancelarR, false, false, "GAMMA", false},
      {Estado::Quieto, Op::Guardar, false, false, "TECLEADO", false},
      {Estado::Nuevo, Op::Guardar, false, false, "TECLEADO", false},
      {Estado::Editado, Op::Guardar, false, false, "TECLEADO", false},
      {Estado::NuevoYEditado, Op::Guardar, false, false, "TECLEADO", false},
      {Estado::Quieto, Op::GuardarR, false, false, "GAMMA", false},
      {Estado::Nuevo, Op::GuardarR, false, false, "GAMMA", false},
      {Estado::Editado, Op::GuardarR, false, false, "GAMMA", false},
      {Estado::NuevoYEditado, Op::GuardarR, false, false, "GAMMA", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << "from " << int(c.desde) << ", operation " << int(c.op));
    s = SeccionDe({{"Numero", "NUMERO", "factura", "numero", "LLAVE"},
                   {"Cliente", "TEXTO", "factura", "cliente", "", "CONTADO"},
                   {"Linea", "NUMERO", "detalle", "linea", "LLAVE", "1"}});
    s->EditarRegistro("factura", Registro("ACME"));
    s->GuardarVirtual();
    switch (c.desde) {
      case Estado::Quieto:
        break;
      case Estado::Nuevo:
        s->NuevoRegistro("factura");
        break;
      case Estado::Editado:
        s->EditarRegistro("factura", Registro("BETA"));
        break;
      case Estado::NuevoYEditado:
        s->NuevoRegistro("factura");
        s->EditarRegistro("factura");
        break;
    }
    Tabla("detalle")->EsNuevo = true;  // the other table is in the middle of a new record
    Campo("Cliente")->ValorActual(Variant("TECLEADO"));

    const RecordsetPtr gamma = Registro("GAMMA");
    if (c.rechazo) entorno.dialogs->Answer(MsgBoxResult::OK);
    switch (c.op) {
      case Op::Nuevo:
        s->NuevoRegistro("factura");
        break;
      case Op::EditarR:
        s->EditarRegistro("factura", gamma);
        break;
      case Op::Cancelar:
        s->CancelarTodo();
        break;
      case Op::CancelarR:
        s->CancelarTodo(gamma);
        break;
      case Op::Guardar:
        s->GuardarVirtual();
        break;
      case Op::GuardarR:
        s->GuardarVirtual(gamma);
        break;
    }
    EXPECT_EQ(Tabla("factura")->EsNuevo, c.esNuevo);
    EXPECT_EQ(Tabla("factura")->Editado, c.editado);
    EXPECT_EQ(ToText(Campo("Cliente")->ValorActual()), c.cliente);
    // A refused new record keeps what the user typed, still modified; otherwise nothing is.
    EXPECT_EQ(AlgunoModificado(), c.rechazo);
    const bool todas = c.op != Op::Nuevo && c.op != Op::EditarR;
    EXPECT_EQ(Tabla("detalle")->EsNuevo, !todas) << "Cancelar and Guardar act on every entry";
    ASSERT_EQ(entorno.dialogs->messageBoxes.size(), c.rechazo ? 1u : 0u);
    if (c.rechazo) {
      EXPECT_EQ(entorno.dialogs->messageBoxes[0].text,
                "Debe cancelar o Guardar antes de Insertar un Nuevo Registro");
      EXPECT_EQ(entorno.dialogs->messageBoxes[0].title, "");
      entorno.dialogs->messageBoxes.clear();
    }
  }
}

TEST_F(EdicionTest, TheEntryIsFoundByNameOrIsTheFirstOne) {
  std::string tabla;
  s->NuevoRegistro(tabla);
  EXPECT_EQ(tabla, "factura");
  EXPECT_TRUE(Tabla("factura")->EsNuevo);
  EXPECT_EQ(ToText(Campo("Cliente")->ValorActual()), "CONTADO");
  EXPECT_TRUE(Campo("Linea")->ValorActual().IsEmpty()) << "another table's field is left alone";

  s->NuevoRegistro("DETALLE");  // letter case ignored
  EXPECT_TRUE(Tabla("detalle")->EsNuevo);
  EXPECT_EQ(ToText(Campo("Linea")->ValorActual()), "1");

  s->NuevoRegistro("no_existe");
  s->EditarRegistro("no_existe", Registro("X"));
  EXPECT_EQ(ToText(Campo("Cliente")->ValorActual()), "CONTADO");

  cSeccion vacia;  // no table entries: nothing happens
  vacia.NuevoRegistro();
  vacia.EditarRegistro();
  vacia.CancelarTodo();
}

TEST_F(EdicionTest, LogicoStartValues) {
  struct Caso {
    const char* pred;
    const char* formaGenerar;
    Variant recordar;
    bool esperado;
  } casos[] = {
      {"sí", "", Variant(), true},
      {"VERDADERO", "", Variant(), true},
      {"y", "", Variant(), true},
      {"TRUE", "", Variant(), true},
      {"t", "", Variant(), true},
      {"1", "", Variant(), true},
      {"-1", "", Variant(), true},
      {"quizá", "", Variant(), false},
      {"NO", "", Variant(), false},
      {"0", "", Variant(), false},
      {"", "RECORDAR", Variant(true), false},  // an empty default is False, whatever was kept
      {"SI", "RECORDAR", Variant(true), true},  // Boolean True remembered
      {"SI", "recordar", Variant(false), false},
      {"SI", "RECORDAR", Variant(Null), false},
      {"SI", "RECORDAR", Variant("s"), true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.pred << " " << c.formaGenerar);
    s = SeccionDe({{"Id", "NUMERO", "t", "id", "LLAVE"},
                   {"Pagada", "LOGICO", "t", "pagada", "", c.pred, c.formaGenerar}});
    cCampoPtr f = Campo("Pagada");
    f->ValorPred = c.pred;  // the builder would turn an empty default into False
    f->ValorRecordar = c.recordar;
    s->NuevoRegistro("t");
    EXPECT_EQ(f->ValorActual(), Variant(c.esperado));
    EXPECT_EQ(f->ValorAnterior(), Variant(c.esperado));
    EXPECT_FALSE(f->FueModificado);
  }
}

TEST_F(EdicionTest, RecordarStartsWithTheLastRememberedValue) {
  s = SeccionDe({{"Id", "NUMERO", "t", "id", "LLAVE"},
                 {"Vendedor", "TEXTO", "t", "vendedor", "", "NADIE", "RECORDAR"}});
  s->EditarRegistro("t", UnaFila({{"Id", Variant(1.0)}, {"Vendedor", Variant("LUIS")}}));
  s->GuardarVirtual();
  s->NuevoRegistro("t");
  EXPECT_EQ(ToText(Campo("Vendedor")->ValorActual()), "LUIS");

  Campo("Vendedor")->ValorActual(Variant("ROSA"));
  s->GuardarVirtual();
  s->NuevoRegistro("t");
  EXPECT_EQ(ToText(Campo("Vendedor")->ValorActual()), "ROSA");
  s->CancelarTodo();
  EXPECT_EQ(ToText(Campo("Vendedor")->ValorRecordar), "ROSA") << "an untouched field keeps it";
}

TEST_F(EdicionTest, ReloadingSetsNullForAMissingColumnAndTheStartValue) {
  s->EditarRegistro("factura", UnaFila({{"Numero", Variant(9.0)}}));
  const cCampoPtr cliente = Campo("Cliente");
  EXPECT_TRUE(cliente->ValorActual().IsNull());
  EXPECT_TRUE(cliente->ValorRecordar.IsNull());
  EXPECT_TRUE(cliente->ValorAnterior().IsNull());
  EXPECT_EQ(Campo("Numero")->ValorAnterior(), Variant(9.0));
  EXPECT_TRUE(Campo("Linea")->ValorActual().IsEmpty()) << "only the table's fields are reloaded";
}

TEST_F(EdicionTest, CancelWithoutARecordsetRestoresOnlyTheModifiedFields) {
  s->EditarRegistro("factura", Registro("ACME"));
  const cCampoPtr numero = Campo("Numero"), cliente = Campo("Cliente");
  // The host rewrote the start value of Numero behind the section's back; it was not typed into.
  numero->ValorAnterior(Variant(1.0));
  cliente->ValorActual(Variant("OTRO"));
  s->CancelarTodo();
  EXPECT_EQ(ToText(cliente->ValorActual()), "ACME");
  EXPECT_EQ(ToText(cliente->ValorRecordar), "ACME");
  EXPECT_EQ(numero->ValorActual(), Variant(7.0));
}

TEST_F(EdicionTest, EditingWithoutARecordsetStartsFromTheValuesInPlace) {
  const cCampoPtr cliente = Campo("Cliente");
  cliente->ValorActual(Variant("PUESTO POR EL HOST"));
  s->EditarRegistro("factura");
  EXPECT_FALSE(cliente->FueModificado);
  EXPECT_EQ(ToText(cliente->ValorRecordar), "PUESTO POR EL HOST");
  cliente->ValorActual(Variant("TECLEADO"));
  s->CancelarTodo();
  EXPECT_EQ(ToText(cliente->ValorActual()), "PUESTO POR EL HOST");
}

}  // namespace
}  // namespace lum::test
