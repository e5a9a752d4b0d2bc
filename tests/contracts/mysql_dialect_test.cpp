#include "contracts/sqlite/MysqlDialect.h"

#include <gtest/gtest.h>

#include "contracts/sql/mysql_tokens.h"
#include "contracts/sqlite/SqliteFunctions.h"
#include "lumapp/base/Failure.h"
#include "lumapp/contracts/AdoEnums.h"
#include "lumapp/contracts/Connection.h"
#include "support/IgnoredRows.h"

namespace lum::sqlite {
namespace {

TEST(TranslateMysql, RewritesTheDialectOutsideLiteralsAndComments) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"SELECT 1", "SELECT 1"},
      {"SELECT 'it\\'s'", "SELECT 'it''s' AS \"it's\""},
      {"SELECT 'a''b' AS x", "SELECT 'a''b' AS x"},
      {"SELECT \"dq\" AS x", "SELECT 'dq' AS x"},
      {"SELECT 'back\\\\slash' AS x", "SELECT 'back\\slash' AS x"},
      {"SELECT 'tab\\tnl\\n' AS x", "SELECT 'tab\tnl\n' AS x"},
      {"SELECT 'a\\0b' AS x", "SELECT (CAST(X'610062' AS TEXT)) AS x"},
      {std::string("SELECT IF(1, 'a\0b', 2)", 22),
       "SELECT iif(1, (CAST(X'610062' AS TEXT)), 2)"},  // no alias can hold the NUL
      {"SELECT 'x\\%y' AS x", "SELECT 'x\\%y' AS x"},
      {"SELECT * FROM 04_cuentas", "SELECT * FROM `04_cuentas`"},
      {"SELECT c.1e5x FROM t c", "SELECT c.`1e5x` FROM t c"},
      {"SELECT 1e5, 1.5e-3, 0x1F, .5", "SELECT 1e5, 1.5e-3, 0x1F, .5"},
      {"SELECT `my col` FROM `t``x`", "SELECT `my col` FROM `t``x`"},
      {"SELECT a FROM t WHERE !(c.FormEspecifico)",
       "SELECT a FROM t WHERE (NOT (c.FormEspecifico))"},
      {"SELECT a FROM t WHERE !x = 1", "SELECT a FROM t WHERE (NOT x) = 1"},
      {"SELECT a FROM t WHERE !f(x, y) AND !!b",
       "SELECT a FROM t WHERE (NOT f(x, y)) AND (NOT (NOT b))"},
      {"SELECT a FROM t WHERE a != 1", "SELECT a FROM t WHERE a != 1"},
      {"SELECT a FROM t WHERE !-x = 1 AND !~!y AND 2 - -z",
       "SELECT a FROM t WHERE (NOT -x) = 1 AND (NOT ~(NOT y)) AND 2 - -z"},
      {"SELECT a FROM t WHERE a || b && c", "SELECT a FROM t WHERE a  OR  b  AND  c"},
      {"SELECT a FROM t WHERE a <=> NULL", "SELECT a FROM t WHERE a  IS  NULL"},
      {"SELECT IF(a, 1, 2) AS v FROM t", "SELECT iif(a, 1, 2) AS v FROM t"},
      {"SELECT ISNULL(a) v FROM t", "SELECT lum_isnull(a) v FROM t"},
      {"SELECT IF(a, 1, 2) FROM t", "SELECT iif(a, 1, 2) AS \"IF(a, 1, 2)\" FROM t"},
      {"SELECT 1 -- note: 'x\\'\nFROM t", "SELECT 1 -- note: 'x\\'\nFROM t"},
      {"SELECT 1 # it's a comment", "SELECT 1 -- it's a comment"},
      {"SELECT /* !x 'y */ 1", "SELECT /* !x 'y */ 1"},
      {"SELECT 1--1", "SELECT 1- -1 AS \"1--1\""},
      {"SELECT 'if(' AS x", "SELECT 'if(' AS x"},
      {"SELECT 'ok';", "SELECT 'ok' AS \"ok\""},
      {"UPDATE t SET a = N'x'", "UPDATE t SET a = 'x'"},
      {"SELECT X'00ff' AS b", "SELECT X'00ff' AS b"},
      {"START TRANSACTION", "BEGIN"},
      {"SELECT a COLLATE utf8mb4_general_ci FROM t",
       "SELECT a COLLATE NOCASE AS \"a COLLATE utf8mb4_general_ci\" FROM t"},
      {"SELECT a COLLATE utf8mb4_bin FROM t",
       "SELECT a COLLATE BINARY AS \"a COLLATE utf8mb4_bin\" FROM t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(TranslateMysql(c.in).Sql, c.out);
  }
}

// Blanks left where words were dropped do not matter.
std::string Squeezed(std::string s) {
  std::string out;
  for (char c : s) {
    if (c == ' ' && (out.empty() || out.back() == ' ' || out.back() == '(')) continue;
    if ((c == ')' || c == ',') && !out.empty() && out.back() == ' ') out.pop_back();
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The check that refuses a text of more than n characters in column `name` (written `as`).
std::string SizeCheck(const std::string& name, int n, const std::string& as = "") {
  const std::string c = as.empty() ? name : as, m = std::to_string(n);
  std::string quoted;  // the constraint's name, a backquote doubled
  for (char ch : name) quoted += ch == '`' ? std::string("``") : std::string(1, ch);
  return " CONSTRAINT `Data too long for column '" + quoted + "'` CHECK (length(CAST(" + c +
         " AS BLOB)) <= " + m + " OR (instr(CAST(" + c + " AS BLOB), X'00') = 0 AND length(" + c +
         ") <= " + m + "))";
}

TEST(TranslateMysql, MakesMysqlTableDefinitionsWorkAlike) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(30), memo TEXT)",
       "CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(30) COLLATE NOCASE" +
           SizeCheck("name", 30) + ", memo TEXT COLLATE NOCASE)"},
      {"CREATE TABLE t (c CHAR(2) COLLATE utf8mb4_bin)",
       "CREATE TABLE t (c CHAR(2) COLLATE BINARY" + SizeCheck("c", 2) + ")"},
      // Every spelling of a sized text type; CHAR alone is one character; a quoted name, one
      // with a backquote, one beginning with a digit.
      {"CREATE TABLE t (a NATIONAL CHARACTER VARYING(4) NOT NULL DEFAULT 'x', b NCHAR(3), "
       "`c``d` NVARCHAR (7), 9e CHARACTER(2), f CHAR, g VARCHAR(8) CHARACTER SET utf8 "
       "COLLATE utf8_bin)",
       "CREATE TABLE t (a NATIONAL CHARACTER VARYING(4) COLLATE NOCASE NOT NULL DEFAULT 'x'" +
           SizeCheck("a", 4) + ", b NCHAR(3) COLLATE NOCASE" + SizeCheck("b", 3) +
           ", `c``d` NVARCHAR (7) COLLATE NOCASE" + SizeCheck("c`d", 7, "`c``d`") +
           ", `9e` CHARACTER(2) COLLATE NOCASE" + SizeCheck("9e", 2, "`9e`") +
           ", f CHAR COLLATE NOCASE" + SizeCheck("f", 1) + ", g VARCHAR(8) COLLATE BINARY" +
           SizeCheck("g", 8) + ")"},
      {"CREATE TABLE t (id INT(11) NOT NULL AUTO_INCREMENT, PRIMARY KEY (id)) ENGINE=InnoDB "
       "DEFAULT CHARSET=utf8mb4",
       "CREATE TABLE t (id INTEGER NOT NULL , PRIMARY KEY (id)) "},
      {"CREATE TABLE t (a VARCHAR(5) CHARACTER SET utf8mb4 COMMENT 'x', KEY ix (a))",
       "CREATE TABLE t (a VARCHAR(5) COLLATE NOCASE" + SizeCheck("a", 5) + ")"},
      {"CREATE TABLE t (KEY ix (a), a INT)", "CREATE TABLE t ( a INT)"},
      {"CREATE TABLE t (a INT, UNIQUE KEY u (a))", "CREATE TABLE t (a INT, UNIQUE   (a))"},
      {"CREATE TABLE t (s ENUM('a','b') NOT NULL)",
       "CREATE TABLE t (s TEXT COLLATE NOCASE NOT NULL)"},
      {"CREATE TABLE t (d DATETIME DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP)",
       "CREATE TABLE t (d DATETIME DEFAULT CURRENT_TIMESTAMP )"},
      {"ALTER TABLE campos ADD COLUMN ValorST decimal(19,4) default '0.0000';",
       "ALTER TABLE campos ADD COLUMN ValorST decimal(19,4) default '0.0000'"},
      {"ALTER TABLE t ADD n VARCHAR(9) AFTER id",
       "ALTER TABLE t ADD n VARCHAR(9) COLLATE NOCASE" + SizeCheck("n", 9)},
      // No size to keep: long texts, lists of values, an AUTO_INCREMENT key.
      {"CREATE TABLE t (a TEXT, b MEDIUMTEXT, c ENUM('x','yy'), d SET('a'))",
       "CREATE TABLE t (a TEXT COLLATE NOCASE, b MEDIUMTEXT COLLATE NOCASE, c TEXT COLLATE "
       "NOCASE, d TEXT COLLATE NOCASE)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(Squeezed(TranslateMysql(c.in).Sql), Squeezed(c.out));
  }
}

TEST(TranslateMysql, NumbersVariablesOncePerNameIgnoringCase) {
  const Translation t = TranslateMysql("SELECT IF(@StBD, IdxST, IndexC), @x, @stbd, @`Other one`");
  EXPECT_EQ(t.Sql,
            "SELECT iif(?1, IdxST, IndexC) AS \"IF(@StBD, IdxST, IndexC)\", ?2 AS \"@x\", ?1 AS "
            "\"@stbd\", ?3 AS \"@`Other one`\"");
  EXPECT_EQ(t.Variables, (std::vector<std::string>{"stbd", "x", "other one"}));
  EXPECT_TRUE(t.Assigned.empty());
}

// The text literals of a SELECT's WHERE that stand as operands become parameters after the
// variables; a literal that names a column, ends the WHERE or follows COLLATE stays as written.
TEST(TranslateMysql, TakesTheWheresTextLiteralsAsParameters) {
  struct Case {
    std::string in, out;
    std::vector<std::string> literals;
  } cases[] = {
      {"SELECT * FROM campos WHERE IdForm = 'F1' ORDER BY IndexC",
       "SELECT * FROM campos WHERE IdForm = ?1 ORDER BY IndexC",
       {"F1"}},
      {"SELECT a FROM t WHERE x = @v AND y <> '' AND z LIKE 'it\\'s%'",
       "SELECT a FROM t WHERE x = ?1 AND y <> ?2 AND z LIKE ?3",
       {"", "it's%"}},
      {"SELECT 'a', b FROM t WHERE c IN ('x', \"y\") OR d = N'z'",
       "SELECT 'a' AS \"a\", b FROM t WHERE c IN (?1, ?2) OR d = ?3",
       {"x", "y", "z"}},
      {"SELECT a FROM t WHERE b = (SELECT MAX(c) FROM u WHERE d = 'k')",
       "SELECT a FROM t WHERE b = (SELECT MAX(c) FROM u WHERE d = ?1)",
       {"k"}},
      {"SELECT a FROM (SELECT 'v' AS a FROM u WHERE d = 'k') s WHERE a = 'v'",
       "SELECT a FROM (SELECT 'v' AS a FROM u WHERE d = 'k') s WHERE a = ?1",
       {"v"}},
      {"SELECT a FROM t WHERE b = 'x' GROUP BY a HAVING MAX(c) = 'y'",
       "SELECT a FROM t WHERE b = ?1 GROUP BY a HAVING MAX(c) = 'y'",
       {"x"}},
      {"SELECT a FROM t WHERE b = 'x' UNION SELECT 'z' FROM u WHERE c = 'w'",
       "SELECT a FROM t WHERE b = ?1 UNION SELECT 'z' FROM u WHERE c = 'w'",
       {"x"}},
      {"SELECT a FROM t WHERE b = 'x' COLLATE utf8mb4_bin AND c = 'p' 'q'",
       "SELECT a FROM t WHERE b = ?1 COLLATE BINARY AND c = 'p' 'q'",
       {"x"}},
      {"SELECT a FROM t WHERE b = 'a\\0b' AND c = X'41'",
       "SELECT a FROM t WHERE b = (CAST(X'610062' AS TEXT)) AND c = X'41'",
       {}},
      {"SELECT a FROM t WHERE b COLLATE 'utf8mb4_bin' = 'x'",
       "SELECT a FROM t WHERE b COLLATE BINARY = ?1",
       {"x"}},
      {"UPDATE t SET a = 'x' WHERE b = 'y'", "UPDATE t SET a = 'x' WHERE b = 'y'", {}},
      {"SELECT a FROM t WHERE b = ? AND c = 'x'", "SELECT a FROM t WHERE b = ? AND c = 'x'", {}},
      {"SELECT a FROM t WHERE b = :p AND c = 'x'", "SELECT a FROM t WHERE b = :p AND c = 'x'", {}},
      {"SELECT a FROM t WHERE b = $p AND c = 'x'", "SELECT a FROM t WHERE b = $p AND c = 'x'", {}},
      {"SELECT a FROM t ORDER BY 'x'", "SELECT a FROM t ORDER BY 'x'", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    const Translation t = TranslateMysql(c.in);
    EXPECT_EQ(t.Sql, c.out);
    EXPECT_EQ(t.Literals, c.literals);
  }
  EXPECT_EQ(TranslateMysql("SELECT a FROM t WHERE x = @v AND y = 'q'").Variables,
            (std::vector<std::string>{"v"}));
}

TEST(TranslateMysql, SetBecomesASelectOfTheValues) {
  const Translation t = TranslateMysql("SET @StBD = -1, @b := CONCAT('a', @StBD)");
  EXPECT_EQ(t.Sql, "SELECT -1, CONCAT('a', ?1)");
  EXPECT_EQ(t.Assigned, (std::vector<std::string>{"stbd", "b"}));
  EXPECT_TRUE(TranslateMysql("SET NAMES utf8mb4").NoOp);
  try {
    TranslateMysql("SET @a");
    FAIL();
  } catch (const Failure& f) {
    EXPECT_EQ(f.Number(), err::ProviderError);
  }
}

TEST(TranslateMysql, HintsDateFunctionsInTheSelectList) {
  EXPECT_EQ(TranslateMysql("SELECT NOW(), 1, CURDATE() AS d, CURTIME() t, NOW() + 0").ColumnTypes,
            (std::vector<int>{adDBTimeStamp, 0, adDBDate, adDBTime, 0}));
  // After a star the positions are unknown.
  EXPECT_EQ(TranslateMysql("SELECT NOW(), t.*, NOW() FROM t").ColumnTypes,
            (std::vector<int>{adDBTimeStamp}));
}

TEST(TranslateMysql, RefusesWhatCannotBeRead) {
  using namespace std::string_literals;
  const std::string bad[] = {"SELECT 'open", "SELECT \"open", "SELECT `open", "SELECT 1 /* open",
                             "SELECT 1; SELECT 2", "SELECT !(1", "SELECT !", "SELECT 'a\\'",
                             // a sized text column whose name holds a NUL byte
                             "CREATE TABLE t (`a\0b` VARCHAR(5))"s,
                             "CREATE TABLE t ('a\0b' VARCHAR(5))"s};
  for (const std::string& sql : bad) {
    SCOPED_TRACE(sql);
    try {
      TranslateMysql(sql);
      FAIL() << "accepted";
    } catch (const Failure& f) {
      EXPECT_EQ(f.Number(), err::ProviderError);
    }
  }
  EXPECT_EQ(TranslateMysql("  -- only a comment\n;").Sql, "");
}

// Deep input takes no deeper a stack and no longer than its length warrants: the negations
// and parentheses are matched without recursion. SQLite itself then refuses an expression past
// its depth limit (1000) with a failure, not a crash.
using test::IgnoredRows;

TEST(TranslateMysql, DeepNestingIsTranslatedWithoutRecursion) {
  constexpr size_t kDepth = 100000;
  auto count = [](const std::string& s, std::string_view what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size()))
      ++n;
    return n;
  };
  const std::string bangs(kDepth, '!');
  std::string parens;
  for (size_t i = 0; i < kDepth; ++i) parens += "!(";
  parens += "1" + std::string(kDepth, ')');
  for (const std::string& expr : {bangs + "1", parens}) {
    const std::string sql = TranslateMysql("SELECT " + expr + " AS v").Sql;
    EXPECT_EQ(sql.rfind("SELECT (NOT ", 0), 0u);
    EXPECT_EQ(count(sql, "(NOT "), kDepth);
    EXPECT_EQ(count(sql, ")"), kDepth * (expr == parens ? 2 : 1));
  }
  struct Bad {
    std::string sql;
    const char* why;
  } bad[] = {
      {"SELECT " + bangs, "without an operand"},
      {"SELECT !" + std::string(kDepth, '(') + "1", "Unbalanced parentheses"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.why);
    try {
      TranslateMysql(b.sql);
      ADD_FAILURE() << "accepted";
    } catch (const Failure& f) {
      EXPECT_EQ(f.Number(), err::ProviderError);
      EXPECT_NE(f.Description().find(b.why), std::string::npos) << f.Description();
    }
  }
  auto cn = Connection::Open("sqlite::memory:");
  for (const std::string& expr : {bangs + "1", parens}) {
    try {
      IgnoredRows sink;
      cn->Query("SELECT " + expr, sink);
      ADD_FAILURE() << "SQLite ran an expression " << kDepth << " deep";
    } catch (const Failure& f) {
      EXPECT_EQ(f.Number(), err::ProviderError);
      EXPECT_FALSE(f.Description().empty());
    }
  }
}

// What a statement is to a transaction, from its first words: what the connections refuse
// inside a transaction and how they report a lost link depend on it.
TEST(StatementKinds, AreToldByTheFirstWords) {
  using db::StatementKind;
  struct Case {
    const char* sql;
    StatementKind kind;
  } cases[] = {
      {"START TRANSACTION", StatementKind::Begin},
      {"  start\ttransaction read only", StatementKind::Begin},
      {"/* x */ -- y\n# z\nBEGIN", StatementKind::Begin},
      {"begin work", StatementKind::Begin},
      {"BEGIN NOT ATOMIC SELECT 1; END", StatementKind::Write},
      {"START SLAVE", StatementKind::Write},
      {"COMMIT", StatementKind::Commit},
      {"commit work and chain", StatementKind::Commit},
      {"END TRANSACTION", StatementKind::Commit},
      {"ROLLBACK", StatementKind::Rollback},
      {"rollback work", StatementKind::Rollback},
      {"ROLLBACK TO SAVEPOINT a", StatementKind::Write},
      {"ROLLBACK WORK TO a", StatementKind::Write},
      {"SELECT * FROM t", StatementKind::Read},
      {"(SELECT 1)", StatementKind::Write},
      {"SET @a = 1", StatementKind::Read},
      {"SHOW TABLES", StatementKind::Read},
      {"INSERT INTO t VALUES (1)", StatementKind::Write},
      {"COMMITS", StatementKind::Write},
      {"begin_x = 1", StatementKind::Write},
      {"--COMMIT", StatementKind::Write},  // "--" without a blank after it is no comment
      {"`COMMIT`", StatementKind::Write},
      {"", StatementKind::Write},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(db::KindOfStatement(c.sql), c.kind);
  }
}

TEST(NoCaseComparison, FoldsUnicodeAndIgnoresTrailingBlanks) {
  struct Case {
    const char* a;
    const char* b;
    int want;
  } cases[] = {
      {"abc", "ABC", 0}, {"ÑANDÚ", "ñandú", 0}, {"straße", "STRASSE", 1},
      {"a", "a  ", 0},   {" a", "a", -1},       {"a", "b", -1},
      {"B", "a", 1},     {"", "", 0},           {"Σίσυφος", "ΣΊΣΥΦΟΣ", 0},
      {"ab", "abc", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    const int got = CompareNoCasePadded(c.a, c.b);
    EXPECT_EQ((got > 0) - (got < 0), c.want);
  }
}

TEST(NoCaseLike, MatchesWildcardsAndEscapesIgnoringCase) {
  struct Case {
    const char* text;
    const char* pattern;
    bool want;
  } cases[] = {
      {"ÑANDÚ", "%ñandú%", true},
      {"El ñandú corre", "%ÑANDÚ%", true},
      {"abc", "a_c", true},
      {"abc", "a_", false},
      {"abc", "%", true},
      {"", "%", true},
      {"", "_", false},
      {"a_c", "a\\_c", true},
      {"abc", "a\\_c", false},
      {"100%", "100\\%", true},
      {"1000", "100\\%", false},
      {"ñu", "_u", true},
      {"aXbXc", "a%b%c", true},
      {"aXbXd", "a%b%c", false},
      {"mississippi", "%iss%ppi", true},
      {"abc", "ABC", true},
      {"abc ", "abc", false},
      {"a\\b", "a\\\\b", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " LIKE " + c.pattern);
    EXPECT_EQ(LikeNoCase(c.text, c.pattern), c.want);
  }
  EXPECT_TRUE(LikeNoCase("a%", "a|%", U'|'));
  EXPECT_FALSE(LikeNoCase("ab", "a|%", U'|'));
}

}  // namespace
}  // namespace lum::sqlite
