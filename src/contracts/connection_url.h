#pragma once
// The parts of a connection URL:
//   sqlite:FILE   sqlite::memory:
//   mariadb://[user[:password]@]host[:port]/[database][?socket=PATH]
// User, password, database and socket may be percent-encoded (%40 for "@"). The user part ends
// at the last "@", so a password needs no encoding but for "%"; an "@" in the database name or
// the socket path must be encoded.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lum::db {

struct ConnectionUrl {
  std::string Scheme;  // "sqlite" or "mariadb"
  std::string Path;    // sqlite: the file, or ":memory:"
  std::string User;
  std::optional<std::string> Password;  // from the URL only
  std::string Host;
  uint16_t Port = 0;  // 0: the client's default
  std::string Database;
  std::string Socket;
};

// Fails with lum::err::BadArguments (3001) and a description that never repeats the password.
ConnectionUrl ParseConnectionUrl(std::string_view url);

}  // namespace lum::db
