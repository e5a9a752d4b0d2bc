#pragma once
// Turns one statement of the MySQL dialect into SQLite's, token by token: literals and comments
// are read whole and never rewritten inside. What changes:
//   'it\'s' "text"      -> 'it''s' 'text'   (MySQL escapes decoded; NUL kept through a blob cast)
//   `name`  04_cuentas  -> `name` `04_cuentas`  (never "...": SQLite reads an unknown
//                                               double-quoted name as a text)
//   !x  &&  ||  <=>     -> (NOT x)  AND  OR  IS
//   @name               -> ?N, bound by the connection from its remembered variables
//   IF(  ISNULL(        -> iif(  lum_isnull(
//   # comment           -> -- comment
//   CREATE/ALTER TABLE: text columns get COLLATE NOCASE unless they name a collation; *_ci
//   collations become NOCASE, *_bin BINARY; AUTO_INCREMENT makes the column INTEGER (the row id);
//   CHARACTER SET, COMMENT, ON UPDATE, KEY/INDEX lines and table options are dropped; a CHAR(n)
//   or VARCHAR(n) column gets a CHECK that refuses a text of more than n characters, as MySQL
//   refuses it ("Data too long for column 'name'").
//   SET @a = expr[, @b = expr]: becomes "SELECT expr, ..." whose values the connection stores.
//   SELECT ... WHERE x = 'a': the text literals of the WHERE (where they cannot name a column)
//   become ?N bound by the connection, so that one compiled statement serves every value.
#include <string>
#include <string_view>
#include <vector>

namespace lum::sqlite {

struct Translation {
  std::string Sql;                     // SQLite text; empty when there is nothing to run
  std::vector<std::string> Variables;  // ?1 binds Variables[0] ... (names case-folded)
  // Text literals taken out of a SELECT's WHERE: ?(Variables.size() + 1) binds Literals[0] ...
  std::vector<std::string> Literals;
  std::vector<std::string> Assigned;   // SET @...: the variables the SELECT's columns go to
  // For a SELECT: the ADO type of select-list items that are NOW() (135) or CURDATE() (133);
  // 0 elsewhere. Shorter than the column list when the rest is unknown.
  std::vector<int> ColumnTypes;
  bool NoOp = false;  // SET NAMES and the like: nothing to do on this backend
};

// Fails with lum::err::ProviderError for an unterminated literal or comment, a NUL byte outside a
// text literal, unbalanced parentheses after "!", and more than one statement in the text. Runs
// in time and stack linear in the text, however deep its nesting.
Translation TranslateMysql(std::string_view mysql);

}  // namespace lum::sqlite
