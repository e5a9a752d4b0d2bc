// StrMenuBD on a MariaDB server: the permission statement's rows and their lower-case names.
// Needs LUM_TEST_MARIADB (a mariadb:// URL); skipped without it unless LUM_TEST_REQUIRE_MARIADB=1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "lumapp/contracts/Connection.h"
#include "lumapp/contracts/Recordset.h"
#include "lumapp/session/cAplicacion.h"
#include "lumapp/state/SessionState.h"
#include "session/strmenubd_fixture.h"

namespace lum {
namespace {

class StrMenuBDMariaDB : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* url = std::getenv("LUM_TEST_MARIADB");
    if (!url || !*url) {
      const char* require = std::getenv("LUM_TEST_REQUIRE_MARIADB");
      if (require && std::string(require) == "1")
        FAIL() << "LUM_TEST_MARIADB is not set and LUM_TEST_REQUIRE_MARIADB=1";
      GTEST_SKIP() << "LUM_TEST_MARIADB is not set";
    }
    cn = Connection::Open(url);
    test::BuildPermissionsCatalogue(*cn, "");
  }
  void TearDown() override {
    if (cn)
      for (const char* t : {"usuariosform", "formularios", "modulosprog"})
        cn->Execute(std::string("DROP TABLE IF EXISTS ") + t);
    Session().CN = nullptr;
    Session().NombreUsuario.clear();
  }
  ConnectionPtr cn;
};

TEST_F(StrMenuBDMariaDB, ListsTheUsersPermissions) {
  cAplicacion app;
  app.CN(cn);
  app.NombreUsuario("O'Brien");
  auto rs = std::make_shared<Recordset>();
  rs->Open(app.StrMenuBD(), app.CN());
  test::ExpectOBrienRows(*rs);
}

TEST_F(StrMenuBDMariaDB, QuoteInTheUserNameCannotWidenTheSelection) {
  cAplicacion app;
  app.NombreUsuario("nadie' OR '1'='1");
  auto rs = std::make_shared<Recordset>();
  rs->Open(app.StrMenuBD(), cn);
  EXPECT_EQ(rs->RecordCount(), 0);
}

}  // namespace
}  // namespace lum
