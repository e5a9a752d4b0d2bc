// The demo catalogue on a MariaDB server: the same checks as on SQLite.
// Needs LUM_TEST_MARIADB (a mariadb:// URL); skipped without it unless LUM_TEST_REQUIRE_MARIADB=1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "forms/catalogue_sample_fixture.h"

namespace lum::test {
namespace {

class CatalogueSampleMariaDB : public CatalogueSampleTest {
 protected:
  ConnectionPtr Connect() override {
    const char* url = std::getenv("LUM_TEST_MARIADB");
    if (!url || !*url) {
      const char* require = std::getenv("LUM_TEST_REQUIRE_MARIADB");
      if (require && std::string(require) == "1")
        ADD_FAILURE() << "LUM_TEST_MARIADB is not set and LUM_TEST_REQUIRE_MARIADB=1";
      return nullptr;
    }
    return Connection::Open(url);
  }
  void SetUp() override {
    CatalogueSampleTest::SetUp();
    if (!cn) GTEST_SKIP() << "LUM_TEST_MARIADB is not set";
  }
};

TEST_F(CatalogueSampleMariaDB, EveryTableWithItsRows) { ExpectTables(); }
TEST_F(CatalogueSampleMariaDB, PermissionRowsOfTheDemoUsers) { ExpectPermissions(); }
TEST_F(CatalogueSampleMariaDB, EveryCamposRowBuildsItsField) { ExpectCatalogueFields(); }
TEST_F(CatalogueSampleMariaDB, InvoiceFieldDefaultsAndLookUp) { ExpectInvoiceDetails(); }
TEST_F(CatalogueSampleMariaDB, SubtotalStatement) { ExpectSubtotalQueries(); }

}  // namespace
}  // namespace lum::test
