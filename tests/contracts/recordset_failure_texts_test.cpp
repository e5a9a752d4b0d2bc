// The descriptions the recordset and the SQL writers give their refusals, word for word: the
// number's standard text and what the refusal concerns.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "lumapp/contracts/CriteriaLiterals.h"
#include "lumapp/contracts/SqlLiterals.h"
#include "lumapp/contracts/Stream.h"
#include "recordset_fixture.h"

namespace lum {
namespace {

using test::CaptureFailure;

const std::string kNotFound =
    "Item cannot be found in the collection corresponding to the requested name or ordinal.";
const std::string kBadArguments =
    "Arguments are of the wrong type, are out of acceptable range, or are in conflict with one "
    "another.";

class RecordsetFailureTexts : public SampleRecordset {};

TEST_F(RecordsetFailureTexts, NameWhatTheyConcern) {
  Stream stream;
  const test::FailureCase cases[] = {
      {"column by name", [&] { rs->Fields().Item(std::string_view("PESO")); }, err::ItemNotFound,
       kNotFound + " (PESO)"},
      {"column by index", [&] { rs->Fields().Item(9); }, err::ItemNotFound, kNotFound + " (9)"},
      {"criteria column", [&] { rs->Filter("PESO = 1"); }, err::ItemNotFound,
       kNotFound + " (PESO)"},
      {"Find of two clauses", [&] { rs->Find("CANT = 1 AND CANT = 2"); }, err::BadArguments,
       kBadArguments + " (Find takes exactly one clause)"},
      {"Find direction", [&] { rs->Find("CANT = 1", 0, 7); }, err::BadArguments,
       kBadArguments + " (direction)"},
      {"bookmark", [&] { rs->Bookmark(Variant(99)); }, err::BadArguments,
       kBadArguments + " (not a bookmark)"},
      {"hidden bookmark",
       [&] {
         const Variant b = rs->Bookmark();  // A001
         rs->Filter("CANT > 100");
         rs->Bookmark(b);
       },
       err::BadArguments, kBadArguments + " (the bookmarked row is hidden by the filter)"},
      {"save format", [&] { rs->Save(stream, adPersistXML); }, err::BadArguments,
       kBadArguments + " (only the binary persistence format)"},
      {"text too long", [&] { rs->Value("CODIGO", "ABCDEFGHIJK"); }, err::MultipleStepErrors,
       "Multiple-step operation generated errors. Check each status value. (The value is longer "
       "than the 10 characters of column CODIGO.)"},
  };
  for (const test::FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    rs->Filter("");
    rs->MoveFirst();
    const Failure f = CaptureFailure(c.raise);
    EXPECT_EQ(f.Number(), c.number);
    EXPECT_EQ(f.Description(), c.description);
  }
}

TEST(RecordsetFailureTextsOfAppend, NameTheColumn) {
  Recordset rs;
  rs.Fields().Append("A", adInteger);
  test::ExpectFailures({
      {"twice", [&] { rs.Fields().Append("a", adInteger); }, err::AlreadyInCollection,
       "Object is already in collection. Cannot append. (a)"},
      {"no name", [&] { rs.Fields().Append("", adInteger); }, err::BadArguments,
       kBadArguments + " (a column needs a name)"},
      {"negative size", [&] { rs.Fields().Append("B", adVarChar, -1); }, err::BadArguments,
       kBadArguments + " (negative size)"},
      {"unknown type",
       [&] {
         rs.Fields().Append("C", 9999);
         rs.Open();
       },
       err::BadArguments, kBadArguments + " (column C has the unknown data type 9999)"},
  });
}

TEST(SqlWriterFailureTexts, SayWhy) {
  test::ExpectFailures({
      {"bare number", [] { SqlNumber(std::string_view("12a")); }, err::TypeMismatch,
       "Type mismatch: \"12a\" is not a number and cannot be written bare into SQL"},
      {"broken text", [] { SqlText("a\xFF"); }, err::TypeMismatch,
       "Type mismatch: the text is not valid UTF-8 and cannot be written as an SQL literal"},
      {"criteria column", [] { CriteriaColumn("a]b"); }, err::BadArguments,
       kBadArguments + " (the column name a]b holds \"]\" and cannot be written in criteria)"},
  });
}

}  // namespace
}  // namespace lum
