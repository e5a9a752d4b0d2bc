/*
 * Checks the functions that turn values into pieces of SQL text by comparing their output with the
 * exact characters expected. Each test is independent, and most run a table of inputs through one
 * function, with a trace naming the failing case. Refusals follow one pattern: the call sits in a
 * try block, FAIL() reports a call that returned, and the handler compares the Failure number.
 * Only the name test at the end opens a database, an in-memory SQLite one.
 */
#include "lumapp/contracts/SqlLiterals.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/contracts/Connection.h"
#include "lumapp/contracts/Recordset.h"

namespace lum {
namespace {

// Quotes and backslashes are doubled and a zero byte becomes a backslash and a 0. Line breaks,
// double quotes, % and _ pass unchanged, so the last two still act as wildcards if the result is
// used with LIKE.
TEST(SqlText, EscapesEverythingThatCouldEndTheLiteral) {
  struct Case {
    // std::string rather than a char pointer, so that a case can carry a zero byte with its length
    // given.
    std::string in, out;
  } cases[] = {
      {"", "''"},
      {"plain", "'plain'"},
      {"O'Brien", "'O''Brien'"},
      {"''", "''''''"},
      {"ends with \\", "'ends with \\\\'"},
      {"\\'", "'\\\\'''"},
      {std::string("a\0b", 3), "'a\\0b'"},
      {"line\nbreak", "'line\nbreak'"},
      {"100% _x_", "'100% _x_'"},
      {"\"dq\"", "'\"dq\"'"},
      {"emoji \xF0\x9F\x98\x80 ñ", "'emoji \xF0\x9F\x98\x80 ñ'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(SqlText(c.in), c.out);
  }
}

// Plain runs are skipped a word at a time: a character to escape, a letter outside ASCII or an
// invalid byte must be seen at every offset within and across those words.
TEST(SqlText, SeesEachSpecialByteAtEveryOffset) {
  const std::pair<std::string, std::string> specials[] = {
      {"'", "''"}, {"\\", "\\\\"}, {std::string(1, '\0'), "\\0"}, {"ñ", "ñ"}};
  // The 20 filler letters are split around the special piece: at = 0 puts it first, at = 20 puts
  // it last, and the two bytes of ñ also fall across word boundaries.
  for (size_t at = 0; at <= 20; ++at) {
    const std::string left(at, 'a'), right(20 - at, 'b');
    for (const auto& [special, escaped] : specials) {
      SCOPED_TRACE(testing::PrintToString(left + special + right));
      EXPECT_EQ(SqlText(left + special + right), "'" + left + escaped + right + "'");
    }
    SCOPED_TRACE(at);
    try {
      SqlText(left + "\xFF" + right);
      // FAIL() returns from the test function, so one accepted input also ends the remaining
      // offsets.
      FAIL() << "accepted";
    } catch (const Failure& f) {
      EXPECT_EQ(f.Number(), err::TypeMismatch);
    }
  }
}

TEST(SqlText, RefusesInvalidUtf8) {
  // In order: a lead byte with nothing after it, a byte UTF-8 never uses, an encoded surrogate
  // (U+D800), and an overlong form of "/".
  for (std::string bad : {std::string("\xC3"), std::string("a\xFF"), std::string("\xED\xA0\x80"),
                          std::string("\xC0\xAF")}) {
    SCOPED_TRACE(testing::PrintToString(bad));
    try {
      SqlText(bad);
      FAIL() << "accepted";
    } catch (const Failure& f) {
      EXPECT_EQ(f.Number(), err::TypeMismatch);
      // Other refusals share the type mismatch number, so the description must name the encoding.
      EXPECT_NE(f.Description().find("UTF-8"), std::string::npos);
    }
  }
}

// Surrounding blanks and a leading plus are dropped; otherwise the spelling is kept, so "5." and
// "1.5E-3" come back as written. The whole text must be one number: "1 OR 1=1" is refused, not cut
// to 1.
TEST(SqlNumber, WritesOnlyWhatReadsAsANumber) {
  struct Case {
    const char* in;
    const char* out;  // nullptr: type mismatch
  } cases[] = {
      {"0", "0"},           {"-12", "-12"},   {"12.5", "12.5"},      {" 7 ", "7"},
      {"+3", "3"},          {".5", ".5"},     {"5.", "5."},          {"1e10", "1e10"},
      {"1.5E-3", "1.5E-3"}, {"", nullptr},    {" ", nullptr},        {"1,5", nullptr},
      {"1.2.3", nullptr},   {"abc", nullptr}, {"1 OR 1=1", nullptr}, {"0x10", nullptr},
      {"1e", nullptr},      {"--1", nullptr}, {"-", nullptr},        {".", nullptr},
      {"1;DROP", nullptr},  {"NaN", nullptr}, {"inf", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    if (c.out) {
      EXPECT_EQ(SqlNumber(std::string_view(c.in)), c.out);
    } else {
      try {
        SqlNumber(std::string_view(c.in));
        FAIL() << "accepted";
      } catch (const Failure& f) {
        EXPECT_EQ(f.Number(), err::TypeMismatch);
      }
    }
  }
}

// True gives -1 here, while SqlBoolean gives 1. The float 0.1f must come out as "0.1", without the
// extra digits of its widening to double. Null has its own error number; an empty Variant is a
// type mismatch, not zero.
TEST(SqlNumber, WritesVariantsWithAPointWhateverTheRegion) {
  EXPECT_EQ(SqlNumber(Variant(int32_t(-7))), "-7");
  EXPECT_EQ(SqlNumber(Variant(int16_t(300))), "300");
  EXPECT_EQ(SqlNumber(Variant(uint8_t(255))), "255");
  EXPECT_EQ(SqlNumber(Variant(2.5)), "2.5");
  EXPECT_EQ(SqlNumber(Variant(0.1f)), "0.1");
  EXPECT_EQ(SqlNumber(Variant(true)), "-1");
  EXPECT_EQ(SqlNumber(Variant("42")), "42");
  struct Bad {
    Variant v;
    int32_t number;
  } bad[] = {{Variant(Null), err::InvalidUseOfNull},
             {Variant(), err::TypeMismatch},
             {Variant("x"), err::TypeMismatch},
             {Variant(Date::FromParts(2024, 1, 2)), err::TypeMismatch},
             {Variant(1.0 / 0.0), err::TypeMismatch}};
  for (const auto& b : bad) {
    SCOPED_TRACE(static_cast<int>(b.v.Type()));
    try {
      SqlNumber(b.v);
      FAIL() << "accepted";
    } catch (const Failure& f) {
      EXPECT_EQ(f.Number(), b.number);
    }
  }
}

// In 'A\'B' the backslash keeps the quote from closing the piece. In 'A\\' the backslash is itself
// escaped, so the quote does close and the AND after it is lowered. Letters outside ASCII are
// lowered too.
TEST(LowerOutsideQuotes, KeepsQuotedPiecesAsTheyAre) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"SELECT * FROM Comprobantes WHERE Id IN('Fv', 'NC')",
       "select * from comprobantes where id in('Fv', 'NC')"},
      {"SELECT \"Ab\" , `Tabla Mixta` FROM T", "select \"Ab\" , `Tabla Mixta` from t"},
      {"WHERE X = 'It''s' AND Y = 'A\\'B' AND Z = 'Ü'", "where x = 'It''s' and y = 'A\\'B' and z = 'Ü'"},
      {"WHERE X = 'A\\\\' AND Y = 'Q'", "where x = 'A\\\\' and y = 'Q'"},
      {"ÁRBOL 'abierto", "árbol 'abierto"},  // an unterminated quote keeps the rest
      {"", ""},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(LowerOutsideQuotes(in), out);
  }
}

TEST(SqlDateTime, WriteTheFormsEveryServerModeReads) {
  const Date d = Date::FromParts(2024, 2, 29, 13, 5, 9);
  EXPECT_EQ(SqlDate(d), "'2024-02-29'");
  EXPECT_EQ(SqlTime(d), "'13:05:09'");  // colons: "13-05-09" is another time, or refused
  EXPECT_EQ(SqlDateTime(d), "'2024-02-29 13:05:09'");
  // The year is padded to four digits.
  EXPECT_EQ(SqlDate(Date::FromParts(987, 1, 2)), "'0987-01-02'");
  EXPECT_EQ(SqlTime(Date::FromParts(1899, 12, 30, 0, 0, 0)), "'00:00:00'");
  EXPECT_EQ(std::string(SqlBoolean(true)) + SqlBoolean(false), "10");
  // The Append forms add to what the string already holds and put no separator between pieces.
  std::string out = "x = ";
  AppendSqlText(out, "it's");
  AppendSqlNumber(out, " +12.5 ");
  EXPECT_EQ(out, "x = 'it''s'12.5");
}

TEST(SqlName, AnyNameStaysOneNameOnSqlite) {
  auto cn = Connection::Open("sqlite::memory:");
  for (const char* name : {"04_cuentas", "a`b", "with blank", "select", "ñandú"}) {
    SCOPED_TRACE(name);
    // The same name serves as table and column, so both positions are tried. The tables share one
    // connection, so the names in the list must differ.
    cn->Execute("CREATE TABLE " + SqlName(name) + " (" + SqlName(name) + " INTEGER)");
    cn->Execute("INSERT INTO " + SqlName(name) + " VALUES (7)");
    auto rs = std::make_shared<Recordset>();
    rs->Open("SELECT " + SqlName(name) + " FROM " + SqlName(name), cn);
    // The column name comes back without quoting, with the inner backtick single again.
    EXPECT_EQ(rs->Fields()[0].Name(), name);
    EXPECT_EQ(ToInt32(rs->Fields()[0].Value()), 7);
  }
  EXPECT_EQ(SqlName("a`b"), "`a``b`");
}

}  // namespace
}  // namespace lum
