#include "contracts/connection_url.h"

#include <gtest/gtest.h>

#include "lumapp/base/Failure.h"
#include "lumapp/contracts/Connection.h"

namespace lum::db {
namespace {

TEST(ConnectionUrl, ReadsEveryPart) {
  struct Case {
    const char* url;
    ConnectionUrl want;
  } cases[] = {
      {"sqlite::memory:", {"sqlite", ":memory:", "", std::nullopt, "", 0, "", ""}},
      {"sqlite:data/app.db", {"sqlite", "data/app.db", "", std::nullopt, "", 0, "", ""}},
      {"sqlite:/abs/x y.db", {"sqlite", "/abs/x y.db", "", std::nullopt, "", 0, "", ""}},
      {"mariadb://root@127.0.0.1:3307/lumtest",
       {"mariadb", "", "root", std::nullopt, "127.0.0.1", 3307, "lumtest", ""}},
      {"mariadb://u:p%40ss@db.example.com/app",
       {"mariadb", "", "u", "p@ss", "db.example.com", 0, "app", ""}},
      {"mariadb://u:a@b@host/app", {"mariadb", "", "u", "a@b", "host", 0, "app", ""}},
      {"mariadb://u:@host/app", {"mariadb", "", "u", "", "host", 0, "app", ""}},
      {"mariadb://u@/app?socket=/run/mysqld/mysqld.sock",
       {"mariadb", "", "u", std::nullopt, "", 0, "app", "/run/mysqld/mysqld.sock"}},
      {"mariadb://u@[::1]:3306/", {"mariadb", "", "u", std::nullopt, "::1", 3306, "", ""}},
      {"mysql://host/db", {"mariadb", "", "", std::nullopt, "host", 0, "db", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const ConnectionUrl u = ParseConnectionUrl(c.url);
    EXPECT_EQ(u.Scheme, c.want.Scheme);
    EXPECT_EQ(u.Path, c.want.Path);
    EXPECT_EQ(u.User, c.want.User);
    EXPECT_EQ(u.Password, c.want.Password);
    EXPECT_EQ(u.Host, c.want.Host);
    EXPECT_EQ(u.Port, c.want.Port);
    EXPECT_EQ(u.Database, c.want.Database);
    EXPECT_EQ(u.Socket, c.want.Socket);
  }
}

TEST(ConnectionUrl, RefusesMalformedUrlsWithoutShowingThePassword) {
  const char* bad[] = {
      "",
      "sqlite:",
      "postgres://u:Secret1@h/db",
      "mariadb://u:Secret1@h",
      "mariadb://u:Secret1@h:port/db",
      "mariadb://u:Secret1@h:0/db",
      "mariadb://u:Secret1@h:70000/db",
      "mariadb://u:Secret1@h:/db",
      "mariadb://u:Secret1@/db",
      "mariadb://u:Secret1@h/db?ssl=1",
      "mariadb://u:Secret1@h/db?socket=",
      "mariadb://u:Sec%4@h/db",
      "mariadb://u:Secret1@h/db/x",
      "mariadb://u:Secret1@h o/db",
      "mariadb://u:Secret1@[::1/db",
  };
  for (const char* url : bad) {
    SCOPED_TRACE(url);
    try {
      ParseConnectionUrl(url);
      FAIL() << "accepted";
    } catch (const Failure& f) {
      EXPECT_EQ(f.Number(), err::BadArguments);
      EXPECT_EQ(f.Description().find("Secret1"), std::string::npos) << f.Description();
      EXPECT_EQ(f.Description().find("Invalid connection URL"), 0u);
    }
  }
}

TEST(ConnectionOpen, UnreachableServerFailsWithTheClientsMessage) {
  // Port 1 on the loopback address refuses at once.
  try {
    Connection::Open("mariadb://u:Secret1@127.0.0.1:1/db");
    FAIL() << "connected";
  } catch (const Failure& f) {
    EXPECT_EQ(f.Number(), err::ProviderError);
    EXPECT_NE(f.Description().find("127.0.0.1"), std::string::npos) << f.Description();
    EXPECT_EQ(f.Description().find("Secret1"), std::string::npos) << f.Description();
  }
}

// Whatever a password holds, unencoded, no piece of it reaches a failure text: neither the
// URL reader's nor the client's (port 1 on the loopback address refuses at once).
TEST(ConnectionOpen, NoPieceOfAPasswordReachesAFailureText) {
  struct Case {
    const char* url;
    int32_t number;
  } cases[] = {
      {"mariadb://lum:S3cret?PW99@127.0.0.1:1/db", err::ProviderError},
      {"mariadb://lum:S3cret?socket=PW99@127.0.0.1:1/db", err::ProviderError},
      {"mariadb://lum:S3cret?PW99@127.0.0.1:1/db?socket=/tmp/none.sock", err::ProviderError},
      {"mariadb://lum:S3cret/PW99@127.0.0.1:1/db", err::ProviderError},
      {"mariadb://lum:S3cret@PW99@127.0.0.1:1/db", err::ProviderError},
      {"mariadb://lum:S3cret#PW99@127.0.0.1:1/db", err::ProviderError},
      {"mariadb://lum:S3cret:PW99@127.0.0.1:1/db", err::ProviderError},
      {"mariadb://lum:S3cret&PW99=x@127.0.0.1:1/db", err::ProviderError},
      {"mariadb://lum:S3cret[PW99]@127.0.0.1:1/db", err::ProviderError},
      {"mariadb://lum:S3cret?PW99@127.0.0.1:1/db?ssl=1", err::BadArguments},
      {"mariadb://lum:S3cret?PW99@127.0.0.1:1", err::BadArguments},
      {"mariadb://lum:S3cret?PW99@127.0.0.1:x/db", err::BadArguments},
      {"mariadb://lum:S3cret?PW99@h o/db", err::BadArguments},
      {"mariadb://lum:S3cret%zzPW99@127.0.0.1:1/db", err::BadArguments},
      {"mariadb://lum:S3cret%00PW99@127.0.0.1:1/db", err::BadArguments},
      {"mariadb://lum:S3cret?PW99@/db", err::BadArguments},
      {"mariadb://lum:S3cret?PW99@[::1/db", err::BadArguments},
      {"mysql://lum:S3cret?PW99/@127.0.0.1:1/db/x", err::BadArguments},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    try {
      Connection::Open(c.url);
      ADD_FAILURE() << "connected";
    } catch (const Failure& f) {
      EXPECT_EQ(f.Number(), c.number) << f.Description();
      EXPECT_FALSE(f.Description().empty());
      for (const char* piece : {"S3cret", "PW99"})
        EXPECT_EQ(f.Description().find(piece), std::string::npos) << f.Description();
    }
  }
  // The user part ends at the last "@": everything before it is the user and the password.
  const ConnectionUrl u = ParseConnectionUrl("mariadb://lum:S3c/r?t@PW99@127.0.0.1:1/db");
  EXPECT_EQ(u.User, "lum");
  EXPECT_EQ(u.Password, "S3c/r?t@PW99");
  EXPECT_EQ(u.Host, "127.0.0.1");
  EXPECT_EQ(u.Port, 1);
  EXPECT_EQ(u.Database, "db");
}

TEST(ConnectionOpen, SqliteFileThatCannotBeOpenedFails) {
  try {
    Connection::Open("sqlite:/nonexistent-folder/x/y.db");
    FAIL() << "opened";
  } catch (const Failure& f) {
    EXPECT_EQ(f.Number(), err::ProviderError);
  }
}

}  // namespace
}  // namespace lum::db
