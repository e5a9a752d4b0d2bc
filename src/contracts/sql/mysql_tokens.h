#pragma once
// The lexical reading of a statement in the MySQL dialect, shared by the backends: the SQLite
// translation works on its tokens, and the MariaDB backend uses it to refuse a NUL byte outside a
// text literal before the text reaches the server.
//
// Literals ('...', "...", N'...', x'...'), quoted names (`...`), comments (#, -- , /* */) and
// variables (@name, @`name`, @@server) are read whole. A NUL byte is allowed inside a text
// literal only: anywhere else it would make the text mean something shorter than it reads (SQLite
// stops reading at it), so it is refused.
//
// A token is a view of the text; blanks are the gaps between tokens and make none. What a token
// means (a literal's bytes, a quoted name) is decoded only when asked for, so reading a statement
// allocates nothing but the list of its tokens.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lum::db {

enum class Tk : unsigned char { Comment, String, QuotedIdent, Ident, Number, Hex, Variable, Op };

struct Token {
  const char* at;  // the text as written
  uint32_t size;
  Tk kind;
  // A String written '...' with neither a backslash nor a NUL byte inside: SQLite reads it as
  // written, with the same value.
  bool plain;
  std::string_view text() const { return {at, size}; }
};

// Fails with lum::err::ProviderError for an unterminated literal, quoted name or comment, and for
// a NUL byte outside a text literal, and for a text of 4 GB or more. Linear in the length of the text.
std::vector<Token> TokenizeMysql(std::string_view sql);

// What a token means: a String's bytes (MySQL escapes decoded), a QuotedIdent's name, a
// Variable's name case-folded; any other token's text as written.
std::string TokenValue(const Token& t);

// The same refusal of a NUL byte outside a text literal, for a text that is not otherwise read;
// costs one scan of the text when it holds no NUL at all.
void RefuseNulOutsideLiterals(std::string_view sql);

// What a statement is to the connection's transaction, told by its first words (comments and
// blanks before them skipped; the rest of the text is not read):
//   Begin     START TRANSACTION ..., BEGIN [WORK] (not BEGIN NOT ATOMIC, a compound statement)
//   Commit    COMMIT ..., END [TRANSACTION] (SQLite's spelling)
//   Rollback  ROLLBACK [WORK] ... (not ROLLBACK [WORK] TO a savepoint)
//   Read      SELECT, SHOW, DESCRIBE, DESC, EXPLAIN, SET, USE: changes no stored data
//   Write     anything else
enum class StatementKind : uint8_t { Begin, Commit, Rollback, Read, Write };
StatementKind KindOfStatement(std::string_view sql);

// Fails with lum::err::OperationNotAllowed for a statement that begins a transaction; called
// while one is open, so that the open one goes on untouched.
void RefuseNestedBegin(StatementKind kind);

}  // namespace lum::db
