// Logins to the MariaDB server of LUM_TEST_MARIADB: refused ones never echo the password.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/contracts/Connection.h"
#include "lumapp/contracts/Recordset.h"

namespace lum {
namespace {

class MariadbLogin : public testing::Test {
 protected:
  void SetUp() override {
    const char* url = std::getenv("LUM_TEST_MARIADB");
    if (!url || !*url) {
      const char* require = std::getenv("LUM_TEST_REQUIRE_MARIADB");
      if (require && std::string_view(require) == "1") FAIL() << "LUM_TEST_MARIADB is not set";
      GTEST_SKIP() << "no MariaDB server (LUM_TEST_MARIADB unset)";
    }
    url_ = url;
    // mariadb://user:password@rest
    const size_t scheme = url_.find("://") + 3;
    const size_t at = url_.rfind('@');
    const size_t colon = url_.find(':', scheme);
    if (at == std::string::npos || colon == std::string::npos || colon > at) {
      GTEST_SKIP() << "the test server's URL carries no password";
    }
    password_ = url_.substr(colon + 1, at - colon - 1);
    withoutPassword_ = url_.substr(0, colon) + url_.substr(at);
  }
  void TearDown() override { unsetenv("LUM_DB_PASSWORD"); }

  std::string url_, password_, withoutPassword_;
};

TEST_F(MariadbLogin, WrongPasswordIsRefusedWithoutEchoingIt) {
  const std::string wrong = "Wr0ng-" + password_;
  const size_t colon = withoutPassword_.find('@');
  const std::string url =
      withoutPassword_.substr(0, colon) + ":" + wrong + withoutPassword_.substr(colon);
  try {
    Connection::Open(url);
    FAIL() << "logged in";
  } catch (const Failure& f) {
    EXPECT_EQ(f.Number(), err::ProviderError);
    EXPECT_NE(f.Description().find("Access denied"), std::string::npos) << f.Description();
    EXPECT_EQ(f.Description().find(wrong), std::string::npos);
  }
}

TEST_F(MariadbLogin, PasswordCanComeFromTheEnvironment) {
  setenv("LUM_DB_PASSWORD", password_.c_str(), 1);
  ConnectionPtr cn = Connection::Open(withoutPassword_);
  EXPECT_EQ(cn->Backend(), "mariadb");
  Recordset rs;
  rs.Open("SELECT 1 AS v", cn);
  EXPECT_EQ(ToInt32(rs.Value("v")), 1);
  // A password in the URL wins over the environment.
  setenv("LUM_DB_PASSWORD", "not-this-one", 1);
  EXPECT_NO_THROW(Connection::Open(url_));
}

TEST_F(MariadbLogin, UnknownDatabaseFails) {
  const size_t slash = url_.rfind('/');
  try {
    Connection::Open(url_.substr(0, slash) + "/lumconn_no_such_db");
    FAIL() << "connected";
  } catch (const Failure& f) {
    EXPECT_EQ(f.Number(), err::ProviderError);
    EXPECT_EQ(f.Description().find(password_), std::string::npos);
  }
}

}  // namespace
}  // namespace lum
