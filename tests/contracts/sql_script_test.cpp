// SplitSqlScript and RunScript: statements cut at ";" outside literals, names and comments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lumapp/base/Failure.h"
#include "lumapp/contracts/Connection.h"
#include "lumapp/contracts/Recordset.h"
#include "lumapp/contracts/SqlScript.h"

namespace lum {
namespace {

// Keeps only the text of each statement, so that a whole script can be compared with one vector;
// the line numbers have a test of their own below.
std::vector<std::string> Texts(std::string_view script) {
  std::vector<std::string> out;
  for (const auto& s : SplitSqlScript(script)) out.push_back(s.Text);
  return out;
}

// Blanks before a statement are dropped, but those before its ";" stay, so "SELECT 'it''s;' ;"
// keeps its last blank. Pieces that hold only blanks or comments give no statement, while comments
// inside a started statement remain in its text.
TEST(SplitSqlScript, CutsOnlyAtSemicolonsOutsideQuotesAndComments) {
  using V = std::vector<std::string>;
  struct Case {
    const char* script;
    V statements;
  } cases[] = {
      {"", {}},
      {" ;; \n ; ", {}},
      {"SELECT 1", {"SELECT 1"}},
      {"SELECT 1;SELECT 2;", {"SELECT 1", "SELECT 2"}},
      {"INSERT INTO t VALUES ('a;b', \"c;d\");", {"INSERT INTO t VALUES ('a;b', \"c;d\")"}},
      {"SELECT 'it''s;' ; SELECT 2", {"SELECT 'it''s;' ", "SELECT 2"}},
      {"SELECT 'a\\';b'; SELECT 2", {"SELECT 'a\\';b'", "SELECT 2"}},  // \' does not close
      {"SELECT `a;b` FROM t", {"SELECT `a;b` FROM t"}},
      {"-- one; two\nSELECT 1;", {"SELECT 1"}},  // comments before a statement are dropped
      {"# x;\nSELECT 1 # y;\n, 2;", {"SELECT 1 # y;\n, 2"}},
      {"SELECT 1 /* a; b */ + 2;", {"SELECT 1 /* a; b */ + 2"}},
      {"SELECT 1--2;", {"SELECT 1--2"}},  // "--" without a blank after it is no comment
      {"/* only a comment; */ -- and another\n;", {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.script);
    EXPECT_EQ(Texts(k.script), k.statements);
  }
}

TEST(SplitSqlScript, LineOfEachStatement) {
  const auto s = SplitSqlScript("-- head\n\nSELECT 1;\nSELECT 'a\nb';\n/* x\ny */ SELECT 3");
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].Line, 3);
  EXPECT_EQ(s[1].Line, 4);
  EXPECT_EQ(s[2].Line, 7);
}

TEST(SplitSqlScript, UnterminatedPiecesFail) {
  // The last script ends in a single backslash, so the escape has no character left and the
  // literal stays open.
  for (const char* script : {"SELECT 'abc", "SELECT \"abc", "SELECT `abc", "SELECT 1 /* x",
                             "SELECT 'ab\\"}) {
    SCOPED_TRACE(script);
    try {
      SplitSqlScript(script);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
      EXPECT_EQ(f.Number(), err::ProviderError);
    }
  }
}

TEST(RunScript, RunsEveryStatementAndNamesTheLineOfAFailure) {
  auto cn = Connection::Open("sqlite::memory:");
  EXPECT_EQ(RunScript(*cn,
                      "CREATE TABLE t (a INT, b VARCHAR(10));\n"
                      "INSERT INTO t VALUES (1, 'x;y'), (2, 'it\\'s');\n"
                      "# done\n"),
            2);
  auto rs = std::make_shared<Recordset>();
  rs->Open("SELECT b FROM t ORDER BY a", cn);
  ASSERT_EQ(rs->RecordCount(), 2);
  EXPECT_EQ(rs->Value("b").ToText(), "x;y");
  rs->MoveNext();
  // SQLite has no backslash escape, so reading back "it's" shows that \' was translated before the
  // statement reached it.
  EXPECT_EQ(rs->Value("b").ToText(), "it's");

  try {
    RunScript(*cn, "INSERT INTO t VALUES (3, 'z');\n\nINSERT INTO nowhere VALUES (1);\n"
                   "INSERT INTO t VALUES (4, 'w');");
    ADD_FAILURE() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.Number(), err::ProviderError);
    // rfind with position 0 looks only at the start, so this is a prefix test.
    EXPECT_EQ(f.Description().rfind("Statement at line 3: ", 0), 0u) << f.Description();
  }
  rs = std::make_shared<Recordset>();
  rs->Open("SELECT COUNT(*) AS n FROM t", cn);
  // Two rows from the first script plus (3, 'z'): no rollback, and no row 4.
  EXPECT_EQ(rs->Value("n").ToText(), "3");  // the statements before the failing one ran
}

}  // namespace
}  // namespace lum
