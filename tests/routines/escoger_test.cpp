// Escoger: the pick list over a query of the session's connection or over a free recordset.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lumapp/base/Failure.h"
#include "lumapp/contracts/Connection.h"
#include "lumapp/routines/LumRutinas.h"
#include "lumapp/routines/OrigenFilas.h"
#include "lumapp/state/SessionState.h"
#include "support/ScriptedDialogs.h"

namespace lum {
namespace {

using K = OrigenFilas::Keys;

// Each test gets its own in-memory SQLite database, with three rows in clientes and none in vacia,
// and the session points to it. The connection and the debug flag live in the session rather than
// in the fixture, so SetUp sets both and TearDown puts them back.
class Escoger : public ::testing::Test {
 protected:
  void SetUp() override {
    Session().ModoDepuracion = false;
    cn = Connection::Open("sqlite::memory:");
    cn->Execute(
        "CREATE TABLE clientes (codigo INTEGER, nombre VARCHAR(40) COLLATE NOCASE, "
        "ciudad VARCHAR(30) COLLATE NOCASE)");
    cn->Execute(
        "INSERT INTO clientes VALUES (1, 'Bernardo Ruiz', 'Lima'), (2, 'Ana Pérez', 'Quito'), "
        "(3, 'Juan Andrade', 'Cuenca')");
    cn->Execute("CREATE TABLE vacia (codigo INTEGER)");
    Session().CN = cn;
  }
  void TearDown() override {
    Session().CN = nullptr;
    Session().ModoDepuracion = false;
  }

  // Passes the fixture's own fields as the output arguments, so a test reads the results from
  // valor, descripcion, registro and numReg after the call.
  bool Pick(const std::string& sql, int32_t colDep = 1, const std::string& widths = "800;3000;1500",
            const std::string& tipo = "BOUND", const std::string& defRS = "",
            const std::string& defDatos = "") {
    return r.Escoger(widths, "", colDep, valor, sql, descripcion, registro, numReg, tipo, defRS,
                     defDatos);
  }

  ConnectionPtr cn;
  // Must stay declared before the UseDialogs member, which is built from it; members are
  // initialized in declaration order.
  std::shared_ptr<test::ScriptedDialogs> dialogs = std::make_shared<test::ScriptedDialogs>();
  test::UseDialogs use{dialogs};
  LumRutinas r;
  // The starting values are markers: a test can tell an output that was left alone ("antes", -1)
  // from one that was set to empty or to 0.
  Variant valor = Variant("antes");
  std::string descripcion = "desc antes", registro = "reg antes";
  int32_t numReg = -1;
};

// Right moves the search to nombre, where "pérez" finds row 2. Column 3 counts from 1, so the
// value is the ciudad "Quito", while the description comes from the second column. numReg is the
// number of rows offered, not the position of the chosen one.
TEST_F(Escoger, EnterReturnsTheChosenColumnAndTheRow) {
  int32_t rowsShown = 0;
  dialogs->OnPickList([&](OrigenFilas& w) {
    rowsShown = w.RowsShown();
    w.KeyDown(K::Right);  // search the names
    w.Type("pérez");
    w.KeyDown(K::Return);
  });
  ASSERT_TRUE(Pick("SELECT codigo, nombre, ciudad FROM clientes ORDER BY codigo", 3));
  EXPECT_EQ(dialogs->pickLists, 1);
  EXPECT_EQ(rowsShown, 3);
  EXPECT_EQ(valor, Variant("Quito"));
  EXPECT_EQ(descripcion, "Ana Pérez");
  EXPECT_EQ(registro, "codigo=2|nombre=Ana Pérez|ciudad=Quito");
  EXPECT_EQ(numReg, 3);
}

// Column 0 acts like column 1. ClickRow counts from 0, so row 2 is the third client, with codigo
// 3.
TEST_F(Escoger, ColumnZeroReturnsTheFirstColumn) {
  dialogs->OnPickList([](OrigenFilas& w) {
    w.ClickRow(2);
    w.KeyDown(K::Return);
  });
  ASSERT_TRUE(Pick("SELECT codigo, nombre FROM clientes ORDER BY codigo", 0));
  EXPECT_EQ(valor, Variant("3"));
  EXPECT_EQ(descripcion, "Juan Andrade");
}

TEST_F(Escoger, TheQueryRunsInSmallLetters) {
  // Column names come back as the lowered query names them.
  dialogs->OnPickList([](OrigenFilas& w) { w.KeyDown(K::Return); });
  ASSERT_TRUE(Pick("SELECT Codigo AS CODIGO, Nombre AS NOMBRE FROM CLIENTES ORDER BY CODIGO"));
  EXPECT_EQ(registro, "codigo=1|nombre=Bernardo Ruiz");
}

// The search has already moved to Juan when Escape comes, yet nothing of that row reaches the
// caller. The row count is written all the same, so numReg is 3 after a cancelled pick.
TEST_F(Escoger, EscapeLeavesTheCallersValues) {
  dialogs->OnPickList([](OrigenFilas& w) {
    w.KeyDown(K::Right);
    w.Type("juan");
    w.KeyDown(K::Escape);
  });
  EXPECT_FALSE(Pick("SELECT codigo, nombre FROM clientes"));
  EXPECT_EQ(valor, Variant("antes"));
  EXPECT_EQ(descripcion, "desc antes");
  EXPECT_EQ(registro, "reg antes");
  EXPECT_EQ(numReg, 3);
}

// An empty query leaves all outputs as they were. A query that gives no rows, or that fails
// outside debug mode, sets numReg to 0 and empties valor but keeps the description. None of these
// cases opens a pick list or shows a message.
TEST_F(Escoger, NothingToOfferReturnsFalseWithoutAWindow) {
  struct Case {
    std::string what, sql;
    int32_t numReg;
    Variant valor;
  };
  const std::vector<Case> cases = {
      {"empty query", "", -1, Variant("antes")},
      {"no rows", "SELECT codigo FROM vacia", 0, Variant(std::string())},
      {"query that fails", "SELECT nada FROM no_existe", 0, Variant(std::string())},
  };
  // The cases share the fixture's fields, so valor and numReg get their markers back before each
  // call.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    valor = Variant("antes");
    numReg = -1;
    EXPECT_FALSE(Pick(c.sql));
    EXPECT_EQ(numReg, c.numReg);
    EXPECT_EQ(valor, c.valor);
    EXPECT_EQ(descripcion, "desc antes");
  }
  EXPECT_EQ(dialogs->pickLists, 0);
  EXPECT_TRUE(dialogs->messageBoxes.empty());
}

TEST_F(Escoger, NoConnectionReturnsFalse) {
  Session().CN = nullptr;
  EXPECT_FALSE(Pick("SELECT codigo FROM clientes"));
  EXPECT_EQ(dialogs->pickLists, 0);
}

// With the debug flag on, the same failing query that gives a plain false above must throw.
// Returning normally is reported as a test failure.
TEST_F(Escoger, InDebugModeAFailingQueryReachesTheCaller) {
  Session().ModoDepuracion = true;
  try {
    Pick("SELECT nada FROM no_existe");
    ADD_FAILURE() << "no failure";
  } catch (const Failure& f) {
    EXPECT_NE(f.Number(), 0);
  }
}

// Rows are separated by ";" and their values by ",", so the data makes three rows of two columns.
// The query names a missing table and would give no rows if it ran. The column names keep the
// capitals of the definition: "Id=2", not "id=2".
TEST_F(Escoger, FreeRowsFromText) {
  dialogs->OnPickList([](OrigenFilas& w) {
    EXPECT_EQ(w.RowCount(), 3);
    w.KeyDown(K::Right);
    w.Type("dos");
    w.KeyDown(K::Return);
  });
  // "UBOUND" takes the rows from the definition and the data; the query is not used.
  ASSERT_TRUE(Pick("SELECT nada FROM no_existe", 1, "500;2000", "UBOUND", "Id TEXTO;Nombre TEXTO",
                   "1,uno;2,dos;3,tres"));
  EXPECT_EQ(valor, Variant("2"));
  EXPECT_EQ(descripcion, "dos");
  EXPECT_EQ(registro, "Id=2|Nombre=dos");
  EXPECT_EQ(numReg, 3);
}

// The type is compared with its case: "ubound" runs the query. Had the free rows been used, the
// value would be "x".
TEST_F(Escoger, OnlyUboundInCapitalsUsesTheFreeRows) {
  dialogs->OnPickList([](OrigenFilas& w) { w.KeyDown(K::Return); });
  ASSERT_TRUE(
      Pick("SELECT nombre FROM clientes ORDER BY codigo", 1, "3000", "ubound", "Id TEXTO", "x"));
  EXPECT_EQ(valor, Variant("Bernardo Ruiz"));
}

// The description is taken from the second column; with a single column the caller's text stays.
TEST_F(Escoger, OneColumnLeavesTheDescriptionAlone) {
  dialogs->OnPickList([](OrigenFilas& w) { w.KeyDown(K::Return); });
  ASSERT_TRUE(Pick("SELECT nombre FROM clientes ORDER BY codigo", 1, "3000"));
  EXPECT_EQ(valor, Variant("Bernardo Ruiz"));
  EXPECT_EQ(descripcion, "desc antes");
  EXPECT_EQ(registro, "nombre=Bernardo Ruiz");
}

// The 37 added rows make 40 with the three of the fixture. The grid stops at 16 rows, 250 * 16 +
// 200 = 4200 high, but numReg still reports 40. ciudad has no width in "800; 4000", so it is
// hidden and adds nothing to the window width of 5550.
TEST_F(Escoger, ManyRowsSizeTheGridForSixteen) {
  for (int i = 4; i <= 40; ++i) {
    cn->Execute("INSERT INTO clientes VALUES (" + std::to_string(i) + ", 'Cliente " +
                std::to_string(i) + "', 'Loja')");
  }
  dialogs->OnPickList([](OrigenFilas& w) {
    EXPECT_EQ(w.RowsShown(), 16);
    EXPECT_EQ(w.GridHeight(), 250 * 16 + 200);
    EXPECT_EQ(w.WindowWidth(), 800 + 4000 + 750);
    EXPECT_FALSE(w.Columns()[2].Visible);
    w.KeyDown(K::Escape);
  });
  EXPECT_FALSE(Pick("SELECT codigo, nombre, ciudad FROM clientes", 1, "800; 4000"));
  EXPECT_EQ(numReg, 40);
}

TEST_F(Escoger, AWindowThatCannotBeSetUpClosesAtOnce) {
  // An initial text that is not a number, on a number column, fails the set-up.
  dialogs->AllowUnused();
  // The window closes before a user could act, so reaching this script is an error. The rows were
  // already counted by then, which is why numReg is 3 although the call returns false.
  dialogs->OnPickList([](OrigenFilas&) { ADD_FAILURE() << "the script ran"; });
  EXPECT_FALSE(r.Escoger("800;3000", "abc", 1, valor, "SELECT codigo, nombre FROM clientes",
                         descripcion, registro, numReg));
  EXPECT_EQ(valor, Variant("antes"));
  EXPECT_EQ(numReg, 3);
}

// The short form takes no description, row text or row count. Column 2 counts from 1 and row 1
// from 0, which gives the name of the second client.
TEST_F(Escoger, ShortFormReturnsTheValue) {
  dialogs->OnPickList([](OrigenFilas& w) {
    w.ClickRow(1);
    w.KeyDown(K::Return);
  });
  Variant v;
  ASSERT_TRUE(r.Escoger("800;3000", "", 2, v, "SELECT codigo, nombre FROM clientes ORDER BY 1"));
  EXPECT_EQ(v, Variant("Ana Pérez"));
}

}  // namespace
}  // namespace lum
