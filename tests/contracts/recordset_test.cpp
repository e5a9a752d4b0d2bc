/*
 * Exercises an in-memory recordset through its public calls: opening, walking, converting written
 * values, Filter and Find, bookmarks, clones, saving to a stream and loading from a connection.
 * Many tests run tables of cases that give an input and either the expected rows or a failure
 * number, with 0 standing for success. Five fixed rows serve the walking and searching tests, so
 * their expected lists depend on those exact values and their order. The loading tests use a
 * connection that pushes scripted columns and rows into the sink the recordset hands to Query. The
 * regional decimal separator is state shared between tests, so those that depend on it set it
 * first.
 */
#include "lumapp/contracts/Recordset.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "lumapp/base/Failure.h"
#include "lumapp/base/Regional.h"

namespace lum {
namespace {

// Runs `body` and returns the failure number it raised (0 when it raised none).
int32_t FailureOf(const std::function<void()>& body) {
  // Turns a raised Failure into a plain number so that tables of cases can compare it. An
  // exception of another type is not caught here and reaches the test framework.
  try {
    body();
  } catch (const Failure& f) {
    return f.Number();
  }
  return 0;
}

// Five rows over the column kinds a pick list works with.
class SampleRecordset : public ::testing::Test {
 protected:
  // Columns, cursor type and lock type have to be set before Open, because changing them on an
  // open recordset fails. Google Test builds a new fixture for each test, so edits to these rows
  // do not carry over to the next one.
  void SetUp() override {
    // Number and text conversions follow this setting, and a loading test further down switches it
    // to a comma for a while.
    Regional::Current().DecimalSeparator = ".";
    rs = std::make_shared<Recordset>();
    rs->Fields().Append("CODIGO", adVarChar, 10);
    rs->Fields().Append("NOMBRE", adVarWChar, 40);
    rs->Fields().Append("CANT", adInteger);
    rs->Fields().Append("PRECIO", adDouble);
    rs->Fields().Append("FECHA", adDBTimeStamp);
    rs->CursorType(adOpenStatic);
    rs->LockType(adLockOptimistic);
    rs->Open();
    Add("A001", "Tornillo hexagonal", 10, 1.5, Date::FromParts(2024, 1, 5));
    // This row covers several edges at once: a quantity of zero, which must stay distinct from
    // Null, an apostrophe that criteria have to double, and a date with a time of day.
    Add("A002", "Tuerca O'Hara", 0, 0.25, Date::FromParts(2024, 1, 20, 10, 30));
    // Accented capitals let the searches show that case is ignored beyond ASCII too.
    Add("B010", "ÑANDÚ azul", 250, 12, Date::FromParts(2024, 2, 1));
    // The Null quantity matches neither CANT > 5 nor CANT < 10; criteria reach it through = NULL.
    Add("B011", "Arandela", Variant(Null), 0.1, Date::FromParts(2024, 3, 15));
    Add("C100", "tornillo largo", 5, 3.75, Date::FromParts(2023, 12, 31));
    // AddNew leaves the last added row current, so the fixture goes back to A001 before a test
    // starts.
    rs->MoveFirst();
  }

  // The quantity is a Variant, unlike the other parameters, so that a row can carry Null in it.
  void Add(const char* code, const char* name, const Variant& qty, double price, Date when) {
    rs->AddNew();
    rs->Value("CODIGO", code);
    rs->Value("NOMBRE", name);
    rs->Value("CANT", qty);
    rs->Value("PRECIO", price);
    rs->Value("FECHA", when);
    rs->Update();
  }

  // The codes of the visible rows, in order, read by walking the recordset.
  static std::vector<std::string> Codes(Recordset& r) {
    std::vector<std::string> out;
    // MoveFirst fails with BofOrEof when no row is visible, so an empty view has to return before
    // it.
    if (r.RecordCount() == 0) return out;
    r.MoveFirst();
    // The walk leaves the recordset at EOF, so a caller that needs the earlier position has to
    // check it before calling this.
    for (; !r.Eof(); r.MoveNext()) out.push_back(r.Value("CODIGO").Text());
    return out;
  }
  // Needs a current row; at BOF or EOF the read raises BofOrEof instead of giving an empty text.
  std::string Current() { return rs->Value("CODIGO").Text(); }

  std::shared_ptr<Recordset> rs;
};

TEST_F(SampleRecordset, OpensWithEveryRowAndWalksBothWays) {
  EXPECT_EQ(rs->State(), adStateOpen);
  EXPECT_EQ(rs->RecordCount(), 5);
  EXPECT_EQ(Codes(*rs), (std::vector<std::string>{"A001", "A002", "B010", "B011", "C100"}));
  // Codes has just walked past the last row, which is why the recordset stands at EOF here.
  EXPECT_TRUE(rs->Eof());
  EXPECT_FALSE(rs->Bof());
  // Positions on rows count from 1; EOF reads as -3 and BOF as -2.
  EXPECT_EQ(rs->AbsolutePosition(), -3);
  // One step back from EOF lands on the last row, just as one step forward from BOF lands on the
  // first.
  rs->MovePrevious();
  EXPECT_EQ(Current(), "C100");
  rs->MoveFirst();
  rs->MovePrevious();
  EXPECT_TRUE(rs->Bof());
  EXPECT_EQ(rs->AbsolutePosition(), -2);
  rs->MoveNext();
  EXPECT_EQ(Current(), "A001");
  EXPECT_EQ(rs->AbsolutePosition(), 1);
  rs->MoveLast();
  EXPECT_EQ(Current(), "C100");
  EXPECT_EQ(rs->AbsolutePosition(), 5);
}

TEST_F(SampleRecordset, ValuesComeBackInTheColumnTypes) {
  rs->MoveFirst();
  EXPECT_EQ(rs->Value("codigo").Type(), VarType::Text);  // names ignore case
  EXPECT_EQ(rs->Value("CANT"), Variant(int32_t{10}));
  EXPECT_EQ(rs->Value("PRECIO"), Variant(1.5));
  EXPECT_EQ(rs->Value("FECHA"), Variant(Date::FromParts(2024, 1, 5)));
  EXPECT_EQ(rs->Fields()[2].Name(), "CANT");
  EXPECT_EQ(rs->Fields()["precio"].Type(), adDouble);
  EXPECT_EQ(rs->Fields().Item(Variant(int32_t{1})).Name(), "NOMBRE");
  // Field indexes count from 0, so FECHA, the fifth column, has index 4.
  EXPECT_EQ(rs->Fields().Item(Variant("FECHA")).Index(), 4);
  EXPECT_EQ(rs->Fields()[0].DefinedSize(), 10);
  // Three steps from A001 reach B011, the row with the Null quantity.
  rs->MoveNext();
  rs->MoveNext();
  rs->MoveNext();
  EXPECT_TRUE(rs->Value("CANT").IsNull());
}

TEST_F(SampleRecordset, MovingOffTheEndsAndReadingThereFail) {
  struct Case {
    const char* what;
    std::function<void(Recordset&)> op;
    int32_t number;
  };
  // The cases share one recordset and run in order, so one that needs a position moves there
  // itself. The unknown column is looked up while the recordset still stands at EOF from the case
  // before it, so a missing name has to be reported ahead of the missing row.
  const std::vector<Case> cases = {
      {"MoveNext at EOF",
       [](Recordset& r) {
         r.MoveLast();
         r.MoveNext();
         // The step before this one only reaches EOF, which is allowed; moving on from EOF is what
         // must fail.
         r.MoveNext();
       },
       err::BofOrEof},
      {"MovePrevious at BOF",
       [](Recordset& r) {
         r.MoveFirst();
         r.MovePrevious();
         // The first MovePrevious reaches BOF without failing; this one has nowhere left to go.
         r.MovePrevious();
       },
       err::BofOrEof},
      {"value at EOF",
       [](Recordset& r) {
         r.MoveLast();
         r.MoveNext();
         r.Value("CODIGO");
       },
       err::BofOrEof},
      {"write at BOF",
       [](Recordset& r) {
         r.MoveFirst();
         r.MovePrevious();
         r.Value("CODIGO", "X");
       },
       err::BofOrEof},
      {"bookmark at EOF",
       [](Recordset& r) {
         r.MoveLast();
         r.MoveNext();
         r.Bookmark();
       },
       err::BofOrEof},
      {"unknown column", [](Recordset& r) { r.Value("NOPE"); }, err::ItemNotFound},
      {"index past the columns", [](Recordset& r) { r.Fields().Item(5); }, err::ItemNotFound},
      {"negative index", [](Recordset& r) { r.Fields().Item(-1); }, err::ItemNotFound},
      {"second Open", [](Recordset& r) { r.Open(); }, err::ObjectOpen},
      {"Append while open", [](Recordset& r) { r.Fields().Append("X", adInteger); },
       err::OperationNotAllowed},
      {"cursor type while open", [](Recordset& r) { r.CursorType(adOpenStatic); }, err::ObjectOpen},
      {"lock type while open", [](Recordset& r) { r.LockType(adLockReadOnly); }, err::ObjectOpen},
      {"cursor location while open", [](Recordset& r) { r.CursorLocation(adUseClient); },
       err::ObjectOpen},
      {"bookmark that is no row", [](Recordset& r) { r.Bookmark(Variant(99.0)); },
       err::BadArguments},
      {"bookmark that is text", [](Recordset& r) { r.Bookmark(Variant("1")); }, err::BadArguments},
      {"save as XML",
       [](Recordset& r) {
         Stream s;
         r.Save(s, adPersistXML);
       },
       err::BadArguments},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FailureOf([&] { c.op(*rs); }), c.number);
  }
}

TEST(RecordsetState, OpeningAndClosingFailuresCarryAdoNumbers) {
  struct Case {
    const char* what;
    std::function<void()> op;
    int32_t number;
  };
  // Each operation builds its own recordset, so the state a case leaves behind cannot affect the
  // next one.
  const std::vector<Case> cases = {
      {"Open with no columns", [] { Recordset().Open(); }, err::NoSourceOrConnection},
      {"Open on no connection", [] { Recordset().Open("SELECT 1", nullptr); },
       err::NoSourceOrConnection},
      {"Close when closed", [] { Recordset().Close(); }, err::ObjectClosed},
      {"MoveFirst when closed", [] { Recordset().MoveFirst(); }, err::ObjectClosed},
      {"RecordCount when closed", [] { Recordset().RecordCount(); }, err::ObjectClosed},
      {"Eof when closed", [] { Recordset().Eof(); }, err::ObjectClosed},
      {"Filter when closed", [] { Recordset().Filter("A = 1"); }, err::ObjectClosed},
      {"Clone when closed", [] { Recordset().Clone(); }, err::ObjectClosed},
      {"AddNew when closed", [] { Recordset().AddNew(); }, err::ObjectClosed},
      {"Save when closed",
       [] {
         Stream s;
         Recordset().Save(s);
       },
       err::ObjectClosed},
      {"value after Close",
       [] {
         Recordset r;
         r.Fields().Append("A", adInteger);
         r.Open();
         r.AddNew();
         r.Close();
         // The column still exists after Close, so the expected number is the one for a closed
         // recordset, not the one for an unknown column.
         r.Value("A");
       },
       err::ObjectClosed},
      {"MoveFirst on no rows",
       [] {
         Recordset r;
         r.Fields().Append("A", adInteger);
         r.Open();
         r.MoveFirst();
       },
       err::BofOrEof},
      {"value on no rows",
       [] {
         Recordset r;
         r.Fields().Append("A", adInteger);
         r.Open();
         r.Value("A");
       },
       err::BofOrEof},
      {"column appended twice",
       [] {
         Recordset r;
         r.Fields().Append("A", adInteger);
         // Column names are compared without regard to case, so "a" collides with the "A" already
         // there.
         r.Fields().Append("a", adVarChar, 5);
       },
       err::AlreadyInCollection},
      {"unknown type code", [] { Recordset().Fields().Append("A", 999); }, err::BadArguments},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FailureOf(c.op), c.number);
  }
}

TEST(RecordsetState, EmptyRecordsetIsAtBothEndsAndClosedOneReopens) {
  Recordset r;
  r.CursorLocation(adUseClient);
  r.Fields().Append("A", adInteger);
  EXPECT_EQ(r.State(), adStateClosed);
  r.Open();
  // With no rows both ends are true at once, whereas a recordset with rows that runs off one end
  // reports that end alone.
  EXPECT_TRUE(r.Bof());
  EXPECT_TRUE(r.Eof());
  EXPECT_EQ(r.RecordCount(), 0);
  // The new row becomes the current one, which takes the recordset off both ends.
  r.AddNew();
  EXPECT_FALSE(r.Eof());
  r.Value("A", int32_t{7});
  r.Close();
  EXPECT_EQ(r.State(), adStateClosed);
  EXPECT_EQ(r.Fields().Count(), 1);
  r.Open();  // the columns stay, the rows do not
  EXPECT_EQ(r.RecordCount(), 0);
}

// Writing a value converts it to the column's type or fails with the conversion's number.
TEST(RecordsetWrite, ValuesAreConvertedToTheColumnType) {
  Regional::Current().DecimalSeparator = ".";
  struct Case {
    int type;
    // For text columns this is the most characters a value may have, counted as characters and not
    // bytes; 0 sets no limit in the cases below.
    int32_t size;
    Variant in;
    Variant expected;  // ignored when `number` is set
    int32_t number;
  };
  // Limits are tested at their edges: -128 fits adTinyInt and -129 overflows, and 255 fits
  // adUnsignedTinyInt while -1 does not. The expected values also fix the type that comes back,
  // which may be wider than the column: adTinyInt reads as a 16-bit integer, adUnsignedSmallInt as
  // a 32-bit one, and adBigInt, adCurrency and adNumeric as a double.
  const std::vector<Case> cases = {
      {adInteger, 0, Variant("12"), Variant(int32_t{12}), 0},
      {adInteger, 0, Variant(2.5), Variant(int32_t{2}), 0},  // halves to even
      {adInteger, 0, Variant(3.5), Variant(int32_t{4}), 0},
      {adInteger, 0, Variant("abc"), {}, err::TypeMismatch},
      {adInteger, 0, Variant(3e9), {}, err::Overflow},
      {adSmallInt, 0, Variant(int32_t{40000}), {}, err::Overflow},
      {adTinyInt, 0, Variant(int32_t{-129}), {}, err::Overflow},
      {adTinyInt, 0, Variant(int32_t{-128}), Variant(int16_t{-128}), 0},
      {adUnsignedTinyInt, 0, Variant(int32_t{255}), Variant(uint8_t{255}), 0},
      {adUnsignedTinyInt, 0, Variant(int32_t{-1}), {}, err::Overflow},
      {adUnsignedSmallInt, 0, Variant(int32_t{65535}), Variant(int32_t{65535}), 0},
      {adUnsignedInt, 0, Variant(-1.0), {}, err::Overflow},
      {adBigInt, 0, Variant("123456789012"), Variant(123456789012.0), 0},
      {adSingle, 0, Variant("1.5"), Variant(1.5f), 0},
      {adSingle, 0, Variant(1e300), {}, err::Overflow},
      {adDouble, 0, Variant("2.25"), Variant(2.25), 0},
      {adDouble, 0, Variant("x"), {}, err::TypeMismatch},
      {adCurrency, 0, Variant(int32_t{3}), Variant(3.0), 0},
      {adNumeric, 0, Variant("12.5000"), Variant(12.5), 0},
      {adBoolean, 0, Variant("True"), Variant(true), 0},
      {adBoolean, 0, Variant(int32_t{0}), Variant(false), 0},
      {adBoolean, 0, Variant("maybe"), {}, err::TypeMismatch},
      {adDBTimeStamp, 0, Variant("2024-03-05 10:20:30"),
       Variant(Date::FromParts(2024, 3, 5, 10, 20, 30)), 0},
      {adDate, 0, Variant("not a date"), {}, err::TypeMismatch},
      {adVarChar, 5, Variant("abcde"), Variant("abcde"), 0},
      {adVarChar, 5, Variant("abcdef"), {}, err::MultipleStepErrors},
      {adVarWChar, 5, Variant("ÑANDÚ"), Variant("ÑANDÚ"), 0},  // five characters, seven bytes
      {adVarWChar, 4, Variant("ÑANDÚ"), {}, err::MultipleStepErrors},
      {adVarChar, 0, Variant(int32_t{42}), Variant("42"), 0},
      {adVarChar, 3, Variant(Null), Variant(Null), 0},
      {adInteger, 0, Variant(Null), Variant(Null), 0},
      {adVarBinary, 3, Variant(std::string("\x00\x01\x02", 3)),
       Variant(std::string("\x00\x01\x02", 3)), 0},
  };
  for (const auto& c : cases) {
    // A Null input is named by hand, so ToText is called for non-Null inputs alone.
    SCOPED_TRACE("type " + std::to_string(c.type) + " from " +
                 (c.in.IsNull() ? std::string("Null") : c.in.ToText()));
    Recordset r;
    r.Fields().Append("V", c.type, c.size);
    r.Open();
    // The new row's value starts as Null, which is what the failure branch below expects to find
    // still there.
    r.AddNew();
    const int32_t got = FailureOf([&] { r.Value("V", c.in); });
    EXPECT_EQ(got, c.number);
    if (c.number == 0) {
      EXPECT_EQ(r.Value("V"), c.expected);
      // The type is checked apart from the value, so a number that is right but comes back in
      // another type still fails.
      EXPECT_EQ(r.Value("V").Type(), c.expected.Type());
    } else {
      EXPECT_TRUE(r.Value("V").IsNull());  // a failed write leaves the value as it was
    }
  }
}

// Pairs a criteria text with the codes of the rows it must leave visible, in row order.
struct FilterCase {
  const char* criteria;
  std::vector<std::string> codes;
};

TEST_F(SampleRecordset, FilterShowsOnlyMatchingRows) {
  // Worked example: CANT >= 5 AND PRECIO < 10 keeps quantities 10, 250 and 5, then drops B010
  // because its price is 12, leaving A001 and C100. A date without a time means midnight, so FECHA
  // < #1/20/2024# leaves out A002, stamped 10:30 that day. Slashed dates are read month first. In
  // text order a longer text follows its own prefix, so CODIGO > 'b' includes B010.
  const std::vector<FilterCase> cases = {
      {"CANT > 5", {"A001", "B010"}},
      {"CANT >= 5 AND PRECIO < 10", {"A001", "C100"}},
      {"CODIGO = 'A001' OR CODIGO = 'c100'", {"A001", "C100"}},
      {"(CODIGO LIKE 'A%' OR CODIGO LIKE 'C%') AND CANT > 5", {"A001"}},
      {"CANT > 100 OR (PRECIO < 1 AND CANT = 0)", {"A002", "B010"}},
      {"((CANT > 100))", {"B010"}},
      {"NOMBRE LIKE 'tornillo%'", {"A001", "C100"}},
      {"NOMBRE LIKE '%AZUL'", {"B010"}},
      {"NOMBRE LIKE '%ORNILL%'", {"A001", "C100"}},
      {"NOMBRE LIKE '*hara'", {"A002"}},
      {"NOMBRE LIKE 'T_erca%'", {"A002"}},
      {"NOMBRE LIKE '%o%l%'", {"A001", "C100"}},
      {"NOMBRE = 'Tuerca O''Hara'", {"A002"}},
      {"NOMBRE LIKE '%o''h%'", {"A002"}},
      {"NOMBRE LIKE '%ñand%'", {"B010"}},
      {"NOMBRE LIKE '_ANDÚ%'", {"B010"}},
      {"NOMBRE = 'ñandú AZUL'", {"B010"}},
      {"CODIGO > 'b'", {"B010", "B011", "C100"}},
      {"CODIGO <= 'a002'", {"A001", "A002"}},
      {"CODIGO <> 'A001' AND CODIGO < 'B'", {"A002"}},
      {"PRECIO = 1.5", {"A001"}},
      {"PRECIO < .3", {"A002", "B011"}},
      {"PRECIO >= '12'", {"B010"}},
      {"CANT = -0", {"A002"}},
      {"[CANT] > 100", {"B010"}},
      {"cant = NULL", {"B011"}},
      {"CANT <> NULL AND CANT < 10", {"A002", "C100"}},
      {"FECHA >= #2024-02-01#", {"B010", "B011"}},
      {"FECHA < #1/20/2024#", {"A001", "C100"}},
      {"FECHA = #2024-01-20 10:30#", {"A002"}},
      {"FECHA > #1/20/2024 10:30:00 AM#", {"B010", "B011"}},
      {"NOMBRE LIKE '%zzz%'", {}},
      {"CANT > 5 AND CANT < 5", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.criteria);
    // The filter is not cleared between cases, so each one also shows that the previous filter
    // leaves no trace.
    rs->Filter(c.criteria);
    EXPECT_EQ(rs->Filter(), c.criteria);
    EXPECT_EQ(rs->RecordCount(), static_cast<int32_t>(c.codes.size()));
    // A filter that matches nothing puts the recordset at both ends, like one without rows, so
    // there is no current code to read.
    if (c.codes.empty()) {
      EXPECT_TRUE(rs->Bof());
      EXPECT_TRUE(rs->Eof());
    } else {
      EXPECT_EQ(Current(), c.codes.front());  // a new filter moves to the first visible row
    }
    // This comes after the check of the current row because Codes moves the recordset to EOF.
    EXPECT_EQ(Codes(*rs), c.codes);
  }
  rs->Filter("");
  EXPECT_EQ(rs->RecordCount(), 5);
  EXPECT_EQ(Current(), "A001");
}

TEST_F(SampleRecordset, FilterReplacesTheOneInForceAndKeepsNewRowsVisible) {
  rs->Filter("CANT > 5");
  // C100 has a quantity of 5 and would fail CANT > 5, so seeing it proves that the two filters are
  // not combined.
  rs->Filter("CODIGO LIKE 'C%'");
  EXPECT_EQ(Codes(*rs), std::vector<std::string>{"C100"});
  rs->AddNew();  // a new row stays visible until the filter is set again
  rs->Value("CODIGO", "Z999");
  // Z999 does not match 'C%' but still counts next to C100; setting the same filter again below
  // judges it and drops it.
  EXPECT_EQ(rs->RecordCount(), 2);
  rs->Filter("CODIGO LIKE 'C%'");
  EXPECT_EQ(rs->RecordCount(), 1);
}

TEST_F(SampleRecordset, BadCriteriaFailWithTheirNumbers) {
  struct Case {
    const char* criteria;
    int32_t number;
  };
  // Malformed criteria and values that do not suit the column give BadArguments, while an unknown
  // column gives ItemNotFound, also when it stands in the second clause of an OR. Null may be
  // compared with = and <>, as the filter cases above do, but not with >.
  const std::vector<Case> cases = {
      {"CANT >", err::BadArguments},
      {"CANT 5", err::BadArguments},
      {"(CANT > 5", err::BadArguments},
      {"CANT > 5)", err::BadArguments},
      {"NOMBRE = 'abc", err::BadArguments},
      {"NOMBRE = abc", err::BadArguments},
      {"CANT LIKE '5%'", err::BadArguments},
      {"CANT = 'x'", err::BadArguments},
      {"FECHA = #13/45/2024#", err::BadArguments},
      {"FECHA = #2024-01-05", err::BadArguments},
      {"CANT > 5 AND", err::BadArguments},
      {"CANT > 5 extra", err::BadArguments},
      {"CANT > NULL", err::BadArguments},
      {"= 5", err::BadArguments},
      {"[CANT > 5", err::BadArguments},
      {"NOPE = 1", err::ItemNotFound},
      {"CANT > 5 OR [NO SUCH] = 1", err::ItemNotFound},
  };
  // Puts a known filter in force, showing A001 and B010, so that the loop can tell whether a
  // failed one disturbed it.
  rs->Filter("CANT > 5");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.criteria);
    EXPECT_EQ(FailureOf([&] { rs->Filter(c.criteria); }), c.number);
    EXPECT_EQ(rs->Filter(), "CANT > 5");  // a failed filter leaves the one in force
    EXPECT_EQ(rs->RecordCount(), 2);
  }
}

TEST_F(SampleRecordset, FindWalksForwardAndBackwardOffBothEnds) {
  const char* crit = "NOMBRE LIKE '%tornillo%'";
  rs->MoveFirst();
  rs->Find(crit);
  EXPECT_EQ(Current(), "A001");  // the current row counts with skip 0
  // Skip 1 starts at the row after the current one; with skip 0 the search would stop on A001
  // again.
  rs->Find(crit, 1);
  EXPECT_EQ(Current(), "C100");
  rs->Find(crit, 1);
  // A forward search without a further match ends at EOF, and a backward one at BOF, which is how
  // a search loop knows when to stop.
  EXPECT_TRUE(rs->Eof());
  EXPECT_FALSE(rs->Bof());

  // The failed search left the recordset at EOF, and Find needs a current row to start from, so it
  // moves back onto one first.
  rs->MoveLast();
  rs->Find(crit, 0, adSearchBackward);
  EXPECT_EQ(Current(), "C100");
  rs->Find(crit, 1, adSearchBackward);
  EXPECT_EQ(Current(), "A001");
  rs->Find(crit, 1, adSearchBackward);
  EXPECT_TRUE(rs->Bof());
  EXPECT_FALSE(rs->Eof());

  rs->MoveFirst();
  rs->Find("CODIGO = 'b011'");
  EXPECT_EQ(Current(), "B011");
  rs->MoveFirst();
  rs->Find("CODIGO = 'nothing'");
  EXPECT_TRUE(rs->Eof());
}

TEST_F(SampleRecordset, FindStartsFromABookmarkAndSeesOnlyVisibleRows) {
  rs->MoveLast();
  const Variant last = rs->Bookmark();
  rs->MoveFirst();
  // The bookmark replaces the current row as the starting point: the recordset stands on A001, yet
  // the search begins at C100, whose price of 3.75 already matches.
  rs->Find("PRECIO > 1", 0, adSearchBackward, last);
  EXPECT_EQ(Current(), "C100");
  // The skip counts from the bookmarked row, so the search starts at B011, passes over its price
  // of 0.1 and stops at B010 with 12.
  rs->Find("PRECIO > 1", 1, adSearchBackward, last);
  EXPECT_EQ(Current(), "B010");

  rs->Filter("CODIGO LIKE 'A%'");
  // The filter left A001 current, so skip 1 starts at A002; its price of 0.25 does not match and
  // no visible row follows.
  rs->Find("PRECIO > 1", 1);
  EXPECT_TRUE(rs->Eof());  // C100 is hidden
}

TEST_F(SampleRecordset, FindFailures) {
  struct Case {
    const char* what;
    std::function<void()> op;
    int32_t number;
  };
  const std::vector<Case> cases = {
      {"two clauses", [&] { rs->Find("CANT > 1 AND CANT < 9"); }, err::BadArguments},
      {"empty criteria", [&] { rs->Find(""); }, err::BadArguments},
      {"bad direction", [&] { rs->Find("CANT > 1", 0, 2); }, err::BadArguments},
      {"unknown column", [&] { rs->Find("X = 1"); }, err::ItemNotFound},
      {"from EOF",
       [&] {
         rs->MoveLast();
         rs->MoveNext();
         rs->Find("CANT > 1");
       },
       err::BofOrEof},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Brings the recordset back onto a row before each case, so a failure comes from the arguments
    // and not from where the last case ended. The EOF case moves away on its own.
    rs->MoveFirst();
    EXPECT_EQ(FailureOf(c.op), c.number);
  }
}

TEST_F(SampleRecordset, BookmarksSurviveFilterChangesAndClones) {
  rs->MoveFirst();
  rs->MoveNext();
  rs->MoveNext();
  // A bookmark names the row itself, not its place in the view: B010 is third among all rows but
  // second under CANT > 5, and the same bookmark finds it in both.
  const Variant b010 = rs->Bookmark();
  rs->Filter("CANT > 5");
  rs->Bookmark(b010);
  EXPECT_EQ(Current(), "B010");
  rs->MoveFirst();
  rs->Filter("");
  rs->Bookmark(b010);
  EXPECT_EQ(Current(), "B010");
  rs->MoveNext();
  EXPECT_EQ(Current(), "B011");

  rs->Filter("CODIGO LIKE 'A%'");
  EXPECT_EQ(FailureOf([&] { rs->Bookmark(b010); }), err::BadArguments);  // hidden row

  auto clone = rs->Clone();
  EXPECT_EQ(clone->Filter(), "");  // its own filter: none
  EXPECT_EQ(clone->RecordCount(), 5);
  EXPECT_EQ(clone->Value("CODIGO").Text(), "A001");  // its own position: the first row
  // The clone accepts a bookmark taken from the original because the two share their rows.
  clone->Bookmark(b010);
  EXPECT_EQ(clone->Value("CODIGO").Text(), "B010");
  EXPECT_EQ(clone->Bookmark(), b010);
}

TEST_F(SampleRecordset, ClonesShareRowsButNotPositionOrFilter) {
  rs->MoveLast();
  auto clone = rs->Clone(adLockReadOnly);
  EXPECT_EQ(clone->LockType(), adLockReadOnly);
  // The clone starts on its own first row although the original stands on the last, so the change
  // lands on A001.
  clone->Value("NOMBRE", "cambiado");  // first row, seen by both
  rs->MoveFirst();
  EXPECT_EQ(rs->Value("NOMBRE").Text(), "cambiado");

  clone->Filter("CANT > 100");
  EXPECT_EQ(clone->RecordCount(), 1);
  EXPECT_EQ(rs->RecordCount(), 5);

  rs->AddNew();  // a row added through one shows in the other
  rs->Value("CODIGO", "D001");
  // Setting the filter again rebuilds the clone's view from the shared rows, which brings in the
  // row added through the original.
  clone->Filter("");
  EXPECT_EQ(clone->RecordCount(), 6);
  clone->MoveLast();
  EXPECT_EQ(clone->Value("CODIGO").Text(), "D001");

  rs->Close();  // closing one leaves the other working
  // The rows belong to both recordsets together, so closing the original does not take them away
  // from the clone.
  EXPECT_EQ(clone->RecordCount(), 6);
}

// A recordset with one column of every type code, a row of values and a row of Nulls.
struct TypedColumn {
  int type;
  int32_t size;
  Variant value;
};

// Columns are named after their place in this list, and the round trip test writes to index 1 as
// an integer, so new entries belong at the end. The values are picked to survive storage exactly:
// 1.25 has an exact float form, and 9007199254740991 is 2^53 - 1, within the range where a double
// holds whole numbers without rounding. The binary texts are given a length because a zero byte
// would otherwise end them early.
std::vector<TypedColumn> EveryType() {
  return {
      {adSmallInt, 0, Variant(int16_t{-300})},
      {adInteger, 0, Variant(int32_t{-70000})},
      {adSingle, 0, Variant(1.25f)},
      {adDouble, 0, Variant(-2.5e-7)},
      {adCurrency, 0, Variant(1234.5678)},
      {adDate, 0, Variant(Date::FromParts(2024, 2, 29, 23, 59, 58))},
      {adBoolean, 0, Variant(true)},
      {adDecimal, 0, Variant(99.125)},
      {adTinyInt, 0, Variant(int16_t{-7})},
      {adUnsignedTinyInt, 0, Variant(uint8_t{200})},
      {adUnsignedSmallInt, 0, Variant(int32_t{60000})},
      {adUnsignedInt, 0, Variant(4000000000.0)},
      {adBigInt, 0, Variant(-9007199254740991.0)},
      {adUnsignedBigInt, 0, Variant(9007199254740991.0)},
      {adChar, 4, Variant("abcd")},
      {adWChar, 3, Variant("ñu")},
      {adNumeric, 0, Variant(-0.5)},
      {adUserDefined, 0, Variant("u")},
      {adDBDate, 0, Variant(Date::FromParts(1900, 3, 1))},
      {adDBTime, 0, Variant(Date(0.75))},
      {adDBTimeStamp, 0, Variant(Date::FromParts(9999, 12, 31, 23, 59, 59))},
      {adVarChar, 30, Variant("with 'quotes' and \\ slash")},
      {adLongVarChar, 0, Variant(std::string(300, 'L'))},  // a length prefix of two bytes
      {adVarWChar, 10, Variant("ÑANDÚ")},
      {adLongVarWChar, 0, Variant("")},
      {adVarBinary, 4, Variant(std::string("\x00\xff\x01\x80", 4))},
      {adLongVarBinary, 0, Variant(std::string("\x00", 1))},
  };
}

std::shared_ptr<Recordset> EveryTypeRecordset() {
  auto r = std::make_shared<Recordset>();
  const auto cols = EveryType();
  for (size_t i = 0; i < cols.size(); ++i)
    r->Fields().Append("C" + std::to_string(i), cols[i].type, cols[i].size);
  // Open comes after the last Append, since an open recordset takes no more columns.
  r->Open();
  r->AddNew();
  for (size_t i = 0; i < cols.size(); ++i)
    r->Fields()[static_cast<int32_t>(i)].Value(cols[i].value);
  r->AddNew();  // all Null
  r->Update();
  r->MoveFirst();
  return r;
}

TEST(RecordsetSave, RoundTripKeepsEveryTypeAndNull) {
  auto original = EveryTypeRecordset();
  Stream stream;
  original->Save(stream);
  // Save leaves the stream positioned after what it wrote, so it has to be rewound before reading.
  stream.Position(0);
  Recordset copy;
  copy.Open(stream);
  // Open must consume exactly the bytes Save produced, with none left over.
  EXPECT_EQ(stream.Position(), stream.Size());
  ASSERT_EQ(copy.Fields().Count(), original->Fields().Count());
  ASSERT_EQ(copy.RecordCount(), 2);
  EXPECT_EQ(copy.AbsolutePosition(), 1);
  const auto cols = EveryType();
  for (int32_t i = 0; i < copy.Fields().Count(); ++i) {
    Field& f = copy.Fields()[i];
    SCOPED_TRACE("type " + std::to_string(cols[static_cast<size_t>(i)].type));
    EXPECT_EQ(f.Name(), "C" + std::to_string(i));
    EXPECT_EQ(f.Type(), cols[static_cast<size_t>(i)].type);
    EXPECT_EQ(f.DefinedSize(), original->Fields()[i].DefinedSize());
    EXPECT_EQ(f.Attributes(), original->Fields()[i].Attributes());
    EXPECT_EQ(f.Value(), original->Fields()[i].Value());
    // The value's type is compared too, since a column that reads back as another type would not
    // be the same recordset.
    EXPECT_EQ(f.Value().Type(), original->Fields()[i].Value().Type());
  }
  copy.MoveNext();
  for (int32_t i = 0; i < copy.Fields().Count(); ++i)
    EXPECT_TRUE(copy.Fields()[i].Value().IsNull());

  // The copy is independent.
  copy.MoveFirst();
  // Column 1 is the adInteger one, and the original must keep its -70000 after the copy changes.
  copy.Fields()[1].Value(int32_t{5});
  EXPECT_EQ(original->Fields()[1].Value(), Variant(int32_t{-70000}));
}

TEST_F(SampleRecordset, SaveWritesTheVisibleRowsInOrder) {
  // Keeps quantities 10, 250 and Null and hides 0 and 5, so the saved rows are not a simple run
  // from the start.
  rs->Filter("CANT > 5 OR CANT = NULL");
  Stream stream;
  rs->Save(stream);
  stream.Position(0);
  auto copy = std::make_shared<Recordset>();
  copy->Open(stream);
  EXPECT_EQ(Codes(*copy), (std::vector<std::string>{"A001", "B010", "B011"}));
  // The stream carries the rows that were visible, not the filter that chose them.
  EXPECT_EQ(copy->Filter(), "");

  rs->Filter("CANT > 1000");  // nothing visible: the columns alone
  Stream empty;
  rs->Save(empty);
  empty.Position(0);
  Recordset none;
  none.Open(empty);
  EXPECT_EQ(none.Fields().Count(), 5);
  EXPECT_EQ(none.RecordCount(), 0);
}

TEST(RecordsetSave, DamagedStreamsFailWithoutCrashing) {
  auto original = EveryTypeRecordset();
  Stream good;
  original->Save(good);
  const std::string bytes = good.Bytes();

  // Cuts the stream at each length from 0 up to one byte short of whole. Each cut must be refused,
  // and the recordset must stay closed instead of keeping a partial load.
  for (size_t len = 0; len < bytes.size(); ++len) {
    SCOPED_TRACE("truncated to " + std::to_string(len));
    Stream s;
    s.Bytes(bytes.substr(0, len));
    Recordset r;
    EXPECT_EQ(FailureOf([&] { r.Open(s); }), err::BadArguments);
    EXPECT_EQ(r.State(), adStateClosed);
  }

  // The fixed seed gives the same bytes on each run, so a failing round can be repeated by its
  // number.
  std::mt19937 gen(12345);
  for (int round = 0; round < 300; ++round) {
    // Lengths run from 0 to 199, so an empty stream is possible as well.
    std::string junk(static_cast<size_t>(gen() % 200), '\0');
    for (char& c : junk) c = static_cast<char>(gen());
    if (round % 2) junk = bytes.substr(0, 8) + junk;  // a valid header, then garbage
    SCOPED_TRACE("random round " + std::to_string(round));
    Stream s;
    s.Bytes(junk);
    Recordset r;
    EXPECT_EQ(FailureOf([&] { r.Open(s); }), err::BadArguments);
  }

  // Any single damaged byte either still reads as a recordset or fails cleanly.
  for (size_t at = 0; at < bytes.size(); ++at) {
    std::string bad = bytes;
    // XOR with a nonzero value changes the byte whatever it held, so no round tests an undamaged
    // stream by accident.
    bad[at] = static_cast<char>(bad[at] ^ 0x5a);
    Stream s;
    s.Bytes(bad);
    Recordset r;
    // Reads each value as well as opening, because damage inside a value may not show until it is
    // read.
    const int32_t n = FailureOf([&] {
      r.Open(s);
      for (; !r.Eof(); r.MoveNext())
        for (int32_t i = 0; i < r.Fields().Count(); ++i) r.Fields()[i].Value();
    });
    EXPECT_TRUE(n == 0 || n == err::BadArguments) << "byte " << at << " gave " << n;
  }
}

TEST(RecordsetSave, OpensFromTheStreamPosition) {
  auto original = EveryTypeRecordset();
  Stream s;
  s.Write("prefix");
  original->Save(s);
  s.Write("tail");
  // The saved recordset begins at byte 6, right after "prefix"; Open reads from the current
  // position, not from the start.
  s.Position(6);
  Recordset r;
  r.Open(s);
  EXPECT_EQ(r.RecordCount(), 2);
  // Reading on gives exactly the tail, so Open stopped at the end of its own data and left the
  // rest for the caller.
  EXPECT_EQ(s.Read(), "tail");
}

TEST(StreamBytes, WritesOverwriteAndGrowAtThePosition) {
  Stream s;
  s.Write("hello");
  s.Position(1);
  // Write replaces bytes from the position on and moves past them: two bytes at 1 turn "hello"
  // into "hEYlo" and leave the position at 3.
  s.Write("EY");
  EXPECT_EQ(s.Bytes(), "hEYlo");
  EXPECT_EQ(s.Position(), 3);
  s.Position(4);
  // Starting at 4, the first byte replaces the "o" and the other four extend the stream from 5 to
  // 9 bytes.
  s.Write("world");
  EXPECT_EQ(s.Bytes(), "hEYlworld");
  s.Position(2);
  EXPECT_EQ(s.Read(3), "Ylw");
  // Asking for more than remains gives what is left, here four bytes, and a read at the end gives
  // an empty text.
  EXPECT_EQ(s.Read(100), "orld");
  EXPECT_EQ(s.Read(), "");
  s.Position(3);
  // Cuts the stream at the current position, so three of the nine bytes remain.
  s.SetEOS();
  EXPECT_EQ(s.Size(), 3);
  // Positions outside the stream are clamped: a negative one becomes 0, and 99 becomes the size,
  // 3.
  s.Position(-5);
  EXPECT_EQ(s.Position(), 0);
  s.Position(99);
  EXPECT_EQ(s.Position(), 3);
}

// A backend stand-in: hands over fixed rows through the sink.
class ScriptedConnection : public Connection {
 public:
  // Plays the part of the statement's result: Query ignores its text and runs this on the sink, so
  // a test sets it before opening a recordset.
  std::function<void(RowSink&)> feed;
  // Reported by IsOpen; a test clears it to have the recordset refuse the connection.
  bool open = true;
  void Query(std::string_view, RowSink& sink) override { feed(sink); }
  int64_t Execute(std::string_view) override { return 0; }
  std::string_view Backend() const override { return "scripted"; }
  bool IsOpen() const override { return open; }
  void Close() override { open = false; }
};

TEST(RecordsetLoad, BackendValuesAreStoredInTheColumnTypes) {
  Regional::Current().DecimalSeparator = ",";  // backend texts use "." whatever the region
  auto cn = std::make_shared<ScriptedConnection>();
  cn->feed = [](RowSink& s) {
    // The last two numbers of a column are its precision and scale, as the checks on MONTO below
    // show.
    s.Columns({{"ID", adInteger, 4, 0, 0, 0},
               {"NOMBRE", adVarChar, 30, 0, 0, 0},
               {"MONTO", adNumeric, 19, 0, 19, 4},
               {"ALTA", adDBTimeStamp, 8, 0, 0, 0},
               {"ACTIVO", adBoolean, 1, 0, 0, 0},
               {"NOTA", adVarChar, 0, 0, 0, 0}});
    s.BeginRow();
    s.Integer(1);
    s.Text("uno");
    s.Text("12.5000");
    s.DateTime(Date::FromParts(2024, 5, 6, 7, 8, 9));
    s.Boolean(true);
    // An integer arrives for a text column and has to be stored as the text "42".
    s.Integer(42);
    s.EndRow();
    s.BeginRow();
    // The second row sends other kinds of value for the same columns, such as a real for the
    // integer ID, a text for the date and an integer for the Boolean, so conversion has to follow
    // the column and not the call.
    s.Real(2.0);
    s.Null();
    s.Real(-0.25);
    s.Text("2024-05-07");
    s.Integer(0);
    s.Real(0.5);
    s.EndRow();
  };
  Recordset r;
  r.Open("SELECT", cn, adOpenStatic, adLockReadOnly);
  // The separator can go back now because values are converted while loading: NOTA was stored as
  // "0,5" with the comma in force and still reads so below.
  Regional::Current().DecimalSeparator = ".";
  EXPECT_EQ(r.LockType(), adLockReadOnly);
  ASSERT_EQ(r.RecordCount(), 2);
  EXPECT_EQ(r.AbsolutePosition(), 1);
  EXPECT_EQ(r.Value("ID"), Variant(int32_t{1}));
  EXPECT_EQ(r.Value("NOMBRE"), Variant("uno"));
  EXPECT_EQ(r.Value("MONTO"), Variant(12.5));
  EXPECT_EQ(r.Fields()["MONTO"].NumericScale(), 4);
  EXPECT_EQ(r.Fields()["MONTO"].Precision(), 19);
  EXPECT_EQ(r.Value("ALTA"), Variant(Date::FromParts(2024, 5, 6, 7, 8, 9)));
  EXPECT_EQ(r.Value("ACTIVO"), Variant(true));
  EXPECT_EQ(r.Value("NOTA"), Variant("42"));
  r.MoveNext();
  EXPECT_EQ(r.Value("ID"), Variant(int32_t{2}));
  EXPECT_TRUE(r.Value("NOMBRE").IsNull());
  EXPECT_EQ(r.Value("MONTO"), Variant(-0.25));
  EXPECT_EQ(r.Value("ALTA"), Variant(Date::FromParts(2024, 5, 7)));
  EXPECT_EQ(r.Value("ACTIVO"), Variant(false));
  EXPECT_EQ(r.Value("NOTA"), Variant("0,5"));  // a number into text: its regional text form
  // Loaded rows can be filtered like any others.
  r.Filter("NOMBRE LIKE 'U%'");
  // The pattern matches "uno" whatever its case, and the Null name in the second row does not
  // match.
  EXPECT_EQ(r.RecordCount(), 1);
}

TEST(RecordsetLoad, BadBackendInputFailsAndLeavesTheRecordsetClosed) {
  struct Case {
    const char* what;
    std::function<void(RowSink&)> feed;
    int32_t number;
  };
  // The feeds break either the values, such as 70000 for a 16-bit column, or the order of calls,
  // which is columns first and then rows with one value for each column.
  const std::vector<Case> cases = {
      {"value out of range",
       [](RowSink& s) {
         s.Columns({{"A", adSmallInt}});
         s.BeginRow();
         s.Integer(70000);
         s.EndRow();
       },
       err::Overflow},
      {"text that is no number",
       [](RowSink& s) {
         s.Columns({{"A", adDouble}});
         s.BeginRow();
         s.Text("abc");
         s.EndRow();
       },
       err::TypeMismatch},
      {"too few values",
       [](RowSink& s) {
         s.Columns({{"A", adInteger}, {"B", adInteger}});
         s.BeginRow();
         s.Integer(1);
         s.EndRow();
       },
       err::BadArguments},
      {"too many values",
       [](RowSink& s) {
         s.Columns({{"A", adInteger}});
         s.BeginRow();
         s.Integer(1);
         s.Integer(2);
       },
       err::BadArguments},
      {"row before columns", [](RowSink& s) { s.BeginRow(); }, err::BadArguments},
      {"unknown type",
       [](RowSink& s) {
         s.Columns({{"A", 12345}});
       },
       err::BadArguments},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto cn = std::make_shared<ScriptedConnection>();
    cn->feed = c.feed;
    Recordset r;
    EXPECT_EQ(FailureOf([&] { r.Open("SELECT", cn); }), c.number);
    // The load fails as a whole: the recordset does not stay open with the rows or columns
    // received so far.
    EXPECT_EQ(r.State(), adStateClosed);
  }
}

TEST(RecordsetLoad, ConnectionMustBeOpenAndRecordsetClosed) {
  auto cn = std::make_shared<ScriptedConnection>();
  cn->feed = [](RowSink& s) { s.Columns({{"A", adInteger}}); };
  cn->open = false;
  Recordset r;
  EXPECT_EQ(FailureOf([&] { r.Open("SELECT", cn); }), err::NoSourceOrConnection);
  cn->open = true;
  r.Open("SELECT", cn);
  // Columns without rows still make an open recordset, unlike the statement below that reports no
  // columns at all.
  EXPECT_EQ(r.RecordCount(), 0);
  EXPECT_EQ(FailureOf([&] { r.Open("SELECT", cn); }), err::ObjectOpen);
  EXPECT_EQ(FailureOf([&] { r.Load(); }), err::ObjectOpen);

  // A statement without a result leaves the recordset closed.
  cn->feed = [](RowSink&) {};
  Recordset none;
  none.Open("UPDATE", cn);
  EXPECT_EQ(none.State(), adStateClosed);
}

// Searches that scan a column's text store as a whole must agree with matching row by row, also
// after a row's text was rewritten and when a text holds a character that folds to ASCII.
TEST(RecordsetScan, ContainsSearchesAgreeAcrossStoreShapes) {
  struct Case {
    const char* what;
    std::vector<Variant> rows;
    int rewrite;  // row to rewrite with "zeta" after loading, or -1
    const char* criteria;
    std::vector<int> expected;
  };
  // "Maße" matches ss because ß folds to two letters, while "MASA" has a single s. The pattern of
  // the case that must not match across rows puts a control byte between b and c, the end of one
  // row and the start of the next. Its literal is split because \x02 followed directly by c would
  // be read as one longer hex escape.
  const std::vector<Case> cases = {
      {"plain",
       {"xx beta", Variant(Null), "BETAx", "al", "pha beta"},
       -1,
       "T LIKE '%beta%'",
       {0, 2, 4}},
      {"rewritten first row",
       {"xx beta", Variant(Null), "BETAx", "al", "pha beta"},
       0,
       "T LIKE '%beta%'",
       {2, 4}},
      {"rewritten to match", {"xx", "BETAx", "al"}, 2, "T LIKE '%ZET%'", {2}},
      {"folds to ASCII", {"calle", "Maße", "MASA", "mass"}, -1, "T LIKE '%ss%'", {1, 3}},
      {"accents only", {"ñandú", "nandu", "NANDÚ"}, -1, "T LIKE '%and%'", {0, 1, 2}},
      {"not across rows",
       {"ab", "cd"},
       -1,
       "T LIKE '%b\x02"
       "c%'",
       {}},
      {"empty texts", {"", "a", ""}, -1, "T LIKE '%a%'", {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Recordset r;
    r.Fields().Append("T", adVarChar);
    r.Fields().Append("N", adInteger);
    r.Open();
    for (size_t i = 0; i < c.rows.size(); ++i) {
      r.AddNew();
      r.Value("T", c.rows[i]);
      // N keeps the row's index, so matches can be reported as row numbers even after T is
      // rewritten.
      r.Value("N", static_cast<int32_t>(i));
    }
    if (c.rewrite >= 0) {
      r.MoveFirst();
      // Steps from row 0 to the row to rewrite; going through the current row changes a text that
      // is already stored.
      for (int i = 0; i < c.rewrite; ++i) r.MoveNext();
      r.Value("T", "zeta");
    }
    std::vector<int> found;
    r.MoveFirst();
    // The first Find counts the current row and the later ones start one row further on, so each
    // match is collected once until EOF ends the loop.
    for (r.Find(c.criteria); !r.Eof(); r.Find(c.criteria, 1)) found.push_back(r.Value("N").Int32());
    EXPECT_EQ(found, c.expected) << "Find";
    r.Filter(c.criteria);
    found.clear();
    // Setting the filter already moved to the first visible row, so no MoveFirst is needed; with
    // no match Eof is true at once and the loop does not run, where MoveFirst would fail.
    for (; !r.Eof(); r.MoveNext()) found.push_back(r.Value("N").Int32());
    EXPECT_EQ(found, c.expected) << "Filter";
  }
}

}  // namespace
}  // namespace lum
