// The statements of a record: GenerarScript, GenerarSQL, FormulaRemVal and NumeroSQL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/sections/NumeroSQL.h"
#include "sections/secciones_fixture.h"
#include "support/Failures.h"

namespace lum::test {
namespace {

TEST(NumeroSQL, TheLastSeparatorIsTheDecimalPoint) {
  const std::pair<const char*, const char*> casos[] = {
      {"1.2.3", "12.3"}, {"1.234,5", "1234.5"}, {"3,5", "3.5"}, {"1.234", "1.234"},
      {"  ", "0"},       {"", "0"},             {" 42 ", "42"}, {"-1.000.000,25", "-1000000.25"},
      {"abc", "abc"},  // not checked here: the literal writer refuses it
  };
  for (const auto& [in, out] : casos) {
    SCOPED_TRACE(in);
    EXPECT_EQ(NumeroSQL(in), out);
  }
}

class GenerarTest : public ::testing::Test {
 protected:
  cCampoPtr Campo(const cSeccionPtr& sec, const std::string& nombre) {
    return sec->Campos()->Item(sec->CodForm + "-" + nombre);
  }
  // The statement of table `t` in the script.
  static std::string Sentencia(const cSeccionPtr& sec, const char* t) {
    auto script = sec->GenerarScript();
    if (!script) return "<no collection>";
    return script->Item(std::string_view(t));
  }
  // A table t with a number key id and one field v of `tipo` and default `pred`.
  static cSeccionPtr UnCampo(const std::string& tipo, const std::string& pred) {
    return SeccionDe({{"Id", "NUMERO", "t", "id", "LLAVE"}, {"V", tipo, "t", "v", "", pred}});
  }

  SeccionesEntorno entorno;
};

// What a typed value becomes in an INSERT and in an UPDATE, by the field's type and default.
TEST_F(GenerarTest, EveryValueIsALiteralOfItsType) {
  const Date dia = Date::FromParts(2024, 2, 29, 13, 5, 9);
  struct Caso {
    const char* tipo;
    const char* pred;
    Variant valor;
    const char* insert;
    const char* update;
  } casos[] = {
      {"TEXTO", "", Variant("O'Brien"), "'O''Brien'", "'O''Brien'"},
      {"TEXTO", "", Variant("C:\\dir\\"), "'C:\\\\dir\\\\'", "'C:\\\\dir\\\\'"},
      {"TEXTOML", "", Variant(std::string("a\0b", 3)), "'a\\0b'", "'a\\0b'"},
      {"TEXTO", "", Variant("\xF0\x9F\x98\x80"), "'\xF0\x9F\x98\x80'", "'\xF0\x9F\x98\x80'"},
      {"RARO", "", Variant("x' OR '1'='1"), "'x'' OR ''1''=''1'", "'x'' OR ''1''=''1'"},
      {"NUMERO", "", Variant("1.234,5"), "1234.5", "1234.5"},
      {"NUMERO", "", Variant("3,5"), "3.5", "3.5"},
      {"NUMERO", "", Variant(2.5), "2.5", "2.5"},
      {"NUMERO", "", Variant(""), "0", "0"},
      {"NUMERO", "7", Variant(""), "7", "0"},
      {"LOGICO", "", Variant(true), "1", "1"},
      {"LOGICO", "", Variant("no"), "0", "0"},
      {"LOGICO", "", Variant("Sí"), "1", "1"},
      {"FECHA", "", Variant(dia), "'2024-02-29'", "'2024-02-29'"},
      {"FECHA", "", Variant("29/02/2024"), "'2024-02-29'", "'2024-02-29'"},
      {"FECHA", "2024-01-31", Variant(""), "'2024-01-31'", ""},
      {"HORA", "", Variant(dia), "'13:05:09'", "'13:05:09'"},
      {"HORA", "", Variant("08:30"), "'08:30:00'", "'08:30:00'"},
      {"FECHAHORA", "", Variant(dia), "'2024-02-29 13:05:09'", "'2024-02-29 13:05:09'"},
      // The "NULL" default, in any letter case, in both statements.
      {"TEXTO", "NULL", Variant(""), "NULL", "NULL"},
      {"TEXTO", "null", Variant(""), "NULL", "NULL"},
      {"FECHA", "Null", Variant(""), "NULL", "NULL"},
      {"TEXTO", "NULL", Variant("x"), "'x'", "'x'"},
      {"TEXTO", "defecto", Variant(""), "'defecto'", "''"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.tipo << " " << testing::PrintToString(c.valor));
    cSeccionPtr sec = UnCampo(c.tipo, c.pred);
    Campo(sec, "V")->SepTD = "";  // the delimiter does not decide the literal any more
    sec->NuevoRegistro("t");
    Campo(sec, "Id")->ValorActual(Variant("12"));
    Campo(sec, "V")->ValorActual(c.valor);
    EXPECT_EQ(Sentencia(sec, "t"),
              std::string("INSERT INTO t (id, v) VALUES (12, ") + c.insert + ");");

    if (!*c.update) continue;  // an emptied date without a NULL default has no UPDATE
    sec->CancelarTodo();
    sec->EditarRegistro("t", UnaFila({{"Id", Variant(12.0)}, {"V", Variant(Null)}}));
    Campo(sec, "V")->ValorActual(c.valor);
    EXPECT_EQ(Sentencia(sec, "t"), std::string("UPDATE t SET v = ") + c.update + " WHERE id = 12");
  }
}

// Nothing reaches a statement that is not what its type says; the failure names the field.
TEST_F(GenerarTest, BadValuesFailAndMakeNoStatement) {
  struct Caso {
    const char* tipo;
    Variant valor;
    int32_t numero;
  } casos[] = {
      {"NUMERO", Variant("1; DROP TABLE x"), err::TypeMismatch},
      {"NUMERO", Variant("12abc"), err::TypeMismatch},
      {"NUMERO", Variant("1 000"), err::TypeMismatch},
      {"NUMERO", Variant("0x1F"), err::TypeMismatch},
      {"FECHA", Variant("mañana"), err::TypeMismatch},
      {"FECHA", Variant(""), err::TypeMismatch},
      {"HORA", Variant("25:00"), err::TypeMismatch},
      {"LOGICO", Variant("quizá"), err::TypeMismatch},
      {"TEXTO", Variant(std::string("\xFF")), err::TypeMismatch},
      {"TEXTO", Variant(Null), err::InvalidUseOfNull},
      {"NUMERO", Variant(Null), err::InvalidUseOfNull},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.tipo << " " << testing::PrintToString(c.valor));
    for (bool nuevo : {true, false}) {
      cSeccionPtr sec = UnCampo(c.tipo, "");
      Campo(sec, "V")->ValorPred = "";  // no default to fall back on
      if (nuevo)
        sec->NuevoRegistro("t");
      else
        sec->EditarRegistro("t", UnaFila({{"Id", Variant(1.0)}}));
      Campo(sec, "Id")->ValorActual(Variant(1.0));
      Campo(sec, "V")->ValorActual(c.valor);
      std::shared_ptr<Collection<std::string>> script;
      try {
        script = sec->GenerarScript();
        ADD_FAILURE() << "made: " << script->Item(1);
      } catch (const Failure& f) {
        EXPECT_EQ(f.Number(), c.numero);
        EXPECT_NE(f.Description().find("field V of table t"), std::string::npos)
            << f.Description();
      }
      EXPECT_EQ(FailureOf([&] { sec->GenerarSQL(); }), c.numero);
    }
  }
}

// The INSERT lists the modified fields only; GenerarSQL's new record lists every field.
TEST_F(GenerarTest, InsertListsTheModifiedFieldsAndGenerarSqlAllOfThem) {
  cSeccionPtr sec = SeccionDe({{"A", "NUMERO", "t", "a", "LLAVE"},
                               {"B", "TEXTO", "t", "b"},
                               {"C", "TEXTO", "t", "c", "", "ce"},
                               {"D", "NUMERO", "t", "d"},
                               {"E", "TEXTO", "t", "e", "", "e"}});
  sec->NuevoRegistro("t");
  Campo(sec, "A")->ValorActual(Variant("5"));
  Campo(sec, "D")->ValorActual(Variant("4,5"));
  EXPECT_EQ(Sentencia(sec, "t"), "INSERT INTO t (a, d) VALUES (5, 4.5);");
  EXPECT_EQ(sec->GenerarSQL(), "INSERT INTO t (a, b, c, d, e) VALUES (5, '', 'ce', 4.5, 'e');");

  // Definitions from configuration text have IndexC values from -1: each column still gets its
  // own field's value, found by name.
  sec->Campos()->rsg->MoveFirst();
  EXPECT_EQ(ToInt32(sec->Campos()->rsg->Value("IndexC")), -1);
}

TEST_F(GenerarTest, NoKeyRowNoCollectionAndNoChangeNoStatement) {
  cSeccionPtr sinLlave = SeccionDe({{"A", "TEXTO", "t", "a"}});
  sinLlave->Campos()->Tbls->Add("t", "A");
  sinLlave->NuevoRegistro("t");
  Campo(sinLlave, "A")->ValorActual(Variant("x"));
  EXPECT_EQ(sinLlave->GenerarScript(), nullptr);

  cSeccionPtr sec = UnCampo("TEXTO", "");
  EXPECT_EQ(sec->GenerarScript()->Count(), 0) << "idle";
  sec->NuevoRegistro("t");
  EXPECT_EQ(sec->GenerarScript()->Count(), 0) << "nothing typed";
  EXPECT_EQ(sec->GenerarSQL(), "INSERT INTO t (id, v) VALUES (0, '');");
}

// Key rows go with the entry of their own table: a combined key does not shift the next
// table onto its second column, and puts every column in the WHERE.
TEST_F(GenerarTest, EachTableIsUpdatedByItsOwnKeyColumns) {
  cSeccionPtr sec = SeccionDe({{"Factura", "NUMERO", "lineas", "factura", "LLAVECOMB"},
                               {"Linea", "NUMERO", "lineas", "linea", "LLAVECOMB"},
                               {"Descr", "TEXTO", "lineas", "descr"},
                               {"IdPago", "TEXTO", "pagos", "id_pago", "LLAVE"},
                               {"Monto", "NUMERO", "pagos", "monto"},
                               {"Dia", "FECHA", "cierres", "dia", "llave"},
                               {"Nota", "TEXTO", "cierres", "nota"}});
  ASSERT_EQ(sec->Campos()->Tbls->Count(), 3);
  sec->EditarRegistro("lineas", UnaFila({{"Factura", Variant(7.0)},
                                         {"Linea", Variant(2.0)},
                                         {"Descr", Variant("vieja")}}));
  sec->EditarRegistro("pagos", UnaFila({{"IdPago", Variant("P'1")}, {"Monto", Variant(3.0)}}));
  sec->EditarRegistro("cierres", UnaFila({{"Dia", Variant(Date::FromParts(2024, 3, 1))},
                                          {"Nota", Variant("n")}}));
  Campo(sec, "Descr")->ValorActual(Variant("nueva"));
  Campo(sec, "Monto")->ValorActual(Variant("9"));
  Campo(sec, "Nota")->ValorActual(Variant("m"));
  auto script = sec->GenerarScript();
  ASSERT_EQ(script->Count(), 3);
  EXPECT_EQ(script->Item(1), "UPDATE lineas SET descr = 'nueva' WHERE factura = 7 AND linea = 2");
  EXPECT_EQ(script->Item(std::string_view("PAGOS")), "UPDATE pagos SET monto = 9 WHERE id_pago = 'P''1'");
  EXPECT_EQ(script->Item(std::string_view("cierres")), "UPDATE cierres SET nota = 'm' WHERE dia = '2024-03-01'");

  // The user changes a key column: the UPDATE still goes to the row the edit started on.
  Campo(sec, "Linea")->ValorActual(Variant("9"));
  EXPECT_EQ(sec->GenerarScript()->Item(std::string_view("lineas")),
            "UPDATE lineas SET linea = 9, descr = 'nueva' WHERE factura = 7 AND linea = 2");
}

TEST_F(GenerarTest, AnEmptyOrNullKeyFailsWithoutAStatement) {
  struct Caso {
    Variant llave;
    int32_t numero;
  } casos[] = {
      {Variant(Null), err::InvalidUseOfNull},
      {Variant(""), err::InvalidArgument},
      {Variant("  "), err::InvalidArgument},
      {Variant(), err::InvalidArgument},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::PrintToString(c.llave));
    cSeccionPtr sec = UnCampo("TEXTO", "");
    sec->EditarRegistro("t", UnaFila({{"Id", c.llave}, {"V", Variant("a")}}));
    if (c.llave.IsEmpty()) {
      Campo(sec, "Id")->ValorActual(Variant());
      Campo(sec, "Id")->FueModificado = false;
    }
    Campo(sec, "V")->ValorActual(Variant("b"));
    EXPECT_EQ(FailureOf([&] { sec->GenerarScript(); }), c.numero);
  }
  // A key field the section does not have, or a table without a key row, fails too.
  cSeccionPtr sec = UnCampo("TEXTO", "");
  sec->Campos()->Renove(Variant("F-Id"));
  sec->EditarRegistro("t");
  Campo(sec, "V")->ValorActual(Variant("b"));
  EXPECT_EQ(FailureOf([&] { sec->GenerarScript(); }), err::InvalidArgument);
  // A new record needs no key value.
  sec->CancelarTodo();
  sec->NuevoRegistro("t");
  Campo(sec, "V")->ValorActual(Variant("b"));
  EXPECT_EQ(Sentencia(sec, "t"), "INSERT INTO t (v) VALUES ('b');");
}

TEST_F(GenerarTest, TheGuardedUpdateComparesEachChangedColumnWithItsStartValue) {
  cSeccionPtr sec = SeccionDe({{"Id", "NUMERO", "t", "id", "LLAVE"},
                               {"V", "TEXTO", "t", "v"},
                               {"W", "FECHA", "t", "w"},
                               {"X", "NUMERO", "t", "x"}});
  sec->ControlConcurrencia = true;
  sec->EditarRegistro("t", UnaFila({{"Id", Variant(1.0)},
                                    {"V", Variant("it's")},
                                    {"W", Variant(Null)},
                                    {"X", Variant(4.0)}}));
  Campo(sec, "V")->ValorActual(Variant("nuevo"));
  Campo(sec, "W")->ValorActual(Variant("01/02/2024"));
  EXPECT_EQ(Sentencia(sec, "t"),
            "UPDATE t SET v = 'nuevo', w = '2024-02-01' WHERE id = 1 AND v = 'it''s' AND w IS "
            "NULL");
  sec->CancelarTodo();
  sec->NuevoRegistro("t");
  Campo(sec, "X")->ValorActual(Variant("5"));
  EXPECT_EQ(Sentencia(sec, "t"), "INSERT INTO t (x) VALUES (5);") << "an INSERT has no guard";
}

TEST_F(GenerarTest, GenerarSqlKeepsItsSingleTableForm) {
  cSeccionPtr sec = SeccionDe({{"Id", "TEXTO", "t", "id", "LLAVE"}, {"V", "NUMERO", "t", "v"}});
  sec->LlaveUnica = "id";
  sec->SepLlave = "'";
  sec->ValorLlaveUnica = Variant("A'1");
  sec->EditarRegistro("t");
  EXPECT_EQ(sec->GenerarSQL(), "");
  Campo(sec, "V")->ValorActual(Variant("1.234,5"));
  EXPECT_EQ(sec->GenerarSQL(), "UPDATE t SET v = 1234.5 WHERE id = 'A''1'");
  sec->SepLlave = "";
  EXPECT_EQ(FailureOf([&] { sec->GenerarSQL(); }), err::TypeMismatch) << "a number key";
  sec->ValorLlaveUnica = Variant("5");
  EXPECT_EQ(sec->GenerarSQL(), "UPDATE t SET v = 1234.5 WHERE id = 5");
  sec->ValorLlaveUnica = Variant(Null);
  EXPECT_EQ(FailureOf([&] { sec->GenerarSQL(); }), err::InvalidUseOfNull);

  cSeccion vacia;
  entorno.dialogs->Answer(MsgBoxResult::OK);
  EXPECT_EQ(vacia.GenerarSQL(), "");
  ASSERT_EQ(entorno.dialogs->messageBoxes.size(), 1u);
  EXPECT_EQ(entorno.dialogs->messageBoxes[0].text,
            "Hay un error en el metadatos de este formulario");
}

TEST_F(GenerarTest, FormulaRemValPutsEachFieldsNumberIn) {
  cSeccionPtr sec = SeccionDe({{"Cant", "NUMERO"}, {"Precio", "NUMERO"}, {"Nota", "TEXTO"}});
  Campo(sec, "Cant")->ValorActual(Variant("1.234,5"));
  Campo(sec, "Precio")->ValorActual(Variant(""));
  Campo(sec, "Nota")->ValorActual(Variant("x"));
  EXPECT_EQ(sec->FormulaRemVal("{Cant}*{Precio}+{Cant}-{Otro}-{cant}"),
            "1234.5*0+1234.5-{Otro}-{cant}");
  Campo(sec, "Nota")->ValorActual(Variant(Null));
  EXPECT_EQ(FailureOf([&] { sec->FormulaRemVal("{Cant}"); }), err::InvalidUseOfNull);
}

}  // namespace
}  // namespace lum::test
