// cEntornoDatos: statement execution reporting success, recordset opening, and its refusals.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/contracts/companions/cEntornoDatos.h"

namespace lum {
namespace {

class EntornoDatos : public ::testing::Test {
 protected:
  void SetUp() override {
    ed = cEntornoDatos::Conectar("sqlite::memory:");
    ASSERT_TRUE(ed->Ejecutar("CREATE TABLE campos (IndexC INTEGER, NomCampo VARCHAR(30))"));
    ASSERT_TRUE(ed->Ejecutar("INSERT INTO campos VALUES (1, 'CODIGO'), (2, 'NOMBRE')"));
  }
  std::shared_ptr<cEntornoDatos> ed;
};

TEST_F(EntornoDatos, ExecuteReportsWhetherTheStatementRan) {
  EXPECT_TRUE(ed->Ejecutar("UPDATE campos SET IndexC = 3 WHERE NomCampo = 'NOMBRE'", 0, ""));
  EXPECT_EQ(ed->UltimoError().Number, 0);
  EXPECT_EQ(ed->FilasAfectadas(), 1);

  EXPECT_FALSE(ed->Ejecutar("UPDATE tabla_que_no_existe SET x = 1"));
  EXPECT_EQ(ed->FilasAfectadas(), 0);
  EXPECT_NE(ed->UltimoError().Number, 0);
  EXPECT_FALSE(ed->UltimoError().Description.empty());

  // A later success clears the recorded refusal.
  EXPECT_TRUE(ed->Ejecutar("DELETE FROM campos WHERE IndexC = 99"));
  EXPECT_EQ(ed->FilasAfectadas(), 0);  // ran, changed nothing
  EXPECT_EQ(ed->UltimoError().Number, 0);
  EXPECT_EQ(ed->UltimoError().Description, "");
}

TEST_F(EntornoDatos, OpenFetchesTheRows) {
  auto rs = ed->Abrir("SELECT IndexC, NomCampo FROM campos ORDER BY IndexC", 1, 3, false, true);
  ASSERT_NE(rs, nullptr);
  EXPECT_EQ(rs->RecordCount(), 2);
  EXPECT_EQ(rs->LockType(), adLockOptimistic);
  EXPECT_EQ(ToText(rs->Value("NomCampo")), "CODIGO");
  rs->MoveNext();
  EXPECT_EQ(ToInt32(rs->Value("IndexC")), 2);
}

TEST_F(EntornoDatos, RefusedStatementOpenFails) {
  EXPECT_THROW(ed->Abrir("SELECT * FROM no_existe"), Failure);
}

TEST(EntornoDatosErrors, MisuseFailsWithItsNumber) {
  struct Case {
    const char* what;
    std::function<void()> call;
    int32_t number;
  };
  auto none = std::make_shared<cEntornoDatos>();
  auto closed = cEntornoDatos::Conectar("sqlite::memory:");
  closed->Conexion()->Close();
  auto open = cEntornoDatos::Conectar("sqlite::memory:");
  const Case cases[] = {
      {"execute without connection", [&] { none->Ejecutar("SELECT 1"); },
       err::NoSourceOrConnection},
      {"open without connection", [&] { none->Abrir("SELECT 1"); }, err::NoSourceOrConnection},
      {"execute on closed", [&] { closed->Ejecutar("SELECT 1"); }, err::ObjectClosed},
      {"open on closed", [&] { closed->Abrir("SELECT 1"); }, err::ObjectClosed},
      {"options", [&] { open->Ejecutar("SELECT 1", 1); }, err::BadArguments},
      {"parameters", [&] { open->Ejecutar("SELECT 1", 0, "x"); }, err::BadArguments},
      {"asynchronous open", [&] { open->Abrir("SELECT 1", 1, 3, true, true); }, err::BadArguments},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    try {
      k.call();
      ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
      EXPECT_EQ(f.Number(), k.number);
    }
  }
}

}  // namespace
}  // namespace lum
