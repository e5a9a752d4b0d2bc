// StrMenuBD's statement run on each backend: the user's permission rows under their lower-case
// names, and a quote in the user name that cannot widen the selection.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lumapp/contracts/Connection.h"
#include "lumapp/contracts/Recordset.h"
#include "lumapp/session/cAplicacion.h"
#include "lumapp/state/SessionState.h"
#include "session/strmenubd_fixture.h"
#include "support/BackendTest.h"

namespace lum {
namespace {

class StrMenuBDRows : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    test::BuildPermissionsCatalogue(*cn);
  }
  void TearDown() override {
    Session().CN = nullptr;
    Session().NombreUsuario.clear();
  }
};

TEST_P(StrMenuBDRows, ListsTheUsersPermissions) {
  cAplicacion app;
  app.CN(cn);
  app.NombreUsuario("O'Brien");
  auto rs = std::make_shared<Recordset>();
  rs->Open(app.StrMenuBD(), app.CN());
  test::ExpectOBrienRows(*rs);
}

TEST_P(StrMenuBDRows, QuoteInTheUserNameCannotWidenTheSelection) {
  cAplicacion app;
  app.NombreUsuario("nadie' OR '1'='1");
  auto rs = std::make_shared<Recordset>();
  rs->Open(app.StrMenuBD(), cn);
  EXPECT_EQ(rs->RecordCount(), 0);
  EXPECT_EQ(rs->Fields().Count(), static_cast<int32_t>(test::PermissionColumns().size()));
}

LUM_BACKEND_SUITE(StrMenuBDRows);

}  // namespace
}  // namespace lum
