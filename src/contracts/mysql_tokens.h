#pragma once
// The lexical reading of a statement in the MySQL dialect, shared by the backends: the SQLite
// translation works on its tokens, and the MariaDB backend uses it to refuse a NUL byte outside a
// text literal before the text reaches the server.
//
// Literals ('...', "...", N'...', x'...'), quoted names (`...`), comments (#, -- , /* */) and
// variables (@name, @`name`, @@server) are read whole. A NUL byte is allowed inside a text
// literal only: anywhere else it would make the text mean something shorter than it reads (SQLite
// stops reading at it), so it is refused.
#include <string>
#include <string_view>
#include <vector>

namespace lum::db {

enum class Tk { Space, Comment, String, QuotedIdent, Ident, Number, Hex, Variable, Op };

struct Token {
  Tk kind;
  std::string_view text;  // as written
  std::string value;      // decoded: literal bytes, quoted name, variable name (case-folded)
};

// Fails with lum::err::ProviderError for an unterminated literal, quoted name or comment, and for
// a NUL byte outside a text literal.
std::vector<Token> TokenizeMysql(std::string_view sql);

// The same refusal of a NUL byte outside a text literal, for a text that is not otherwise read;
// costs one scan of the text when it holds no NUL at all.
void RefuseNulOutsideLiterals(std::string_view sql);

}  // namespace lum::db
