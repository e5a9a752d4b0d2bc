#include "contracts/recordset_fixture.h"
#include "lumapp/base/Convert.h"

namespace lum {
namespace {

TEST_F(SampleRecordset, OpensWithEveryRowAndWalksBothWays) {
  EXPECT_EQ(rs->State(), adStateOpen);
  EXPECT_EQ(rs->RecordCount(), 5);
  EXPECT_EQ(Codes(*rs), (std::vector<std::string>{"A001", "A002", "B010", "B011", "C100"}));
  EXPECT_TRUE(rs->Eof());
  EXPECT_FALSE(rs->Bof());
  EXPECT_EQ(rs->AbsolutePosition(), -3);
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
  EXPECT_EQ(rs->Fields().Item(Variant("FECHA")).Index(), 4);
  EXPECT_EQ(rs->Fields()[0].DefinedSize(), 10);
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
  const std::vector<Case> cases = {
      {"MoveNext at EOF",
       [](Recordset& r) {
         r.MoveLast();
         r.MoveNext();
         r.MoveNext();
       },
       err::BofOrEof},
      {"MovePrevious at BOF",
       [](Recordset& r) {
         r.MoveFirst();
         r.MovePrevious();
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
  EXPECT_TRUE(r.Bof());
  EXPECT_TRUE(r.Eof());
  EXPECT_EQ(r.RecordCount(), 0);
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
    int32_t size;
    Variant in;
    Variant expected;  // ignored when `number` is set
    int32_t number;
  };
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
    SCOPED_TRACE("type " + std::to_string(c.type) + " from " +
                 (c.in.IsNull() ? std::string("Null") : c.in.ToText()));
    Recordset r;
    r.Fields().Append("V", c.type, c.size);
    r.Open();
    r.AddNew();
    const int32_t got = FailureOf([&] { r.Value("V", c.in); });
    EXPECT_EQ(got, c.number);
    if (c.number == 0) {
      EXPECT_EQ(r.Value("V"), c.expected);
      EXPECT_EQ(r.Value("V").Type(), c.expected.Type());
    } else {
      EXPECT_TRUE(r.Value("V").IsNull());  // a failed write leaves the value as it was
    }
    // Its text read without a Variant is the text of the value read; a Null gives none.
    std::string text = "sin leer";
    const bool leido = r.Fields().Item(std::string_view("V")).ReadText(text);
    EXPECT_EQ(leido, !r.Value("V").IsNull());
    EXPECT_EQ(text, leido ? ToText(r.Value("V")) : "sin leer");
    if (!c.in.IsText()) continue;
    // A text written without its Variant converts and fails the same way.
    Recordset t;
    t.Fields().Append("V", c.type, c.size);
    t.Open();
    t.AddNew();
    EXPECT_EQ(FailureOf([&] { t.Fields().Item(std::string_view("V")).WriteText(c.in.Text()); }),
              c.number);
    EXPECT_EQ(t.Value("V"), r.Value("V"));
    EXPECT_EQ(t.Value("V").Type(), r.Value("V").Type());
  }
  Recordset empty;
  empty.Fields().Append("V", adVarChar, 5);
  Field& v = empty.Fields().Item(std::string_view("V"));
  std::string text;
  EXPECT_EQ(FailureOf([&] { v.WriteText("a"); }), err::ObjectClosed);
  EXPECT_EQ(FailureOf([&] { v.ReadText(text); }), err::ObjectClosed);
  empty.Open();
  EXPECT_EQ(FailureOf([&] { v.WriteText("a"); }), err::BofOrEof);
  EXPECT_EQ(FailureOf([&] { v.ReadText(text); }), err::BofOrEof);
}

TEST_F(SampleRecordset, BookmarksSurviveFilterChangesAndClones) {
  rs->MoveFirst();
  rs->MoveNext();
  rs->MoveNext();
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
  clone->Bookmark(b010);
  EXPECT_EQ(clone->Value("CODIGO").Text(), "B010");
  EXPECT_EQ(clone->Bookmark(), b010);
}

TEST_F(SampleRecordset, ClonesShareRowsButNotPositionOrFilter) {
  rs->MoveLast();
  auto clone = rs->Clone(adLockReadOnly);
  EXPECT_EQ(clone->LockType(), adLockReadOnly);
  clone->Value("NOMBRE", "cambiado");  // first row, seen by both
  rs->MoveFirst();
  EXPECT_EQ(rs->Value("NOMBRE").Text(), "cambiado");

  clone->Filter("CANT > 100");
  EXPECT_EQ(clone->RecordCount(), 1);
  EXPECT_EQ(rs->RecordCount(), 5);

  rs->AddNew();  // a row added through one shows in the other
  rs->Value("CODIGO", "D001");
  clone->Filter("");
  EXPECT_EQ(clone->RecordCount(), 6);
  clone->MoveLast();
  EXPECT_EQ(clone->Value("CODIGO").Text(), "D001");

  rs->Close();  // closing one leaves the other working
  EXPECT_EQ(clone->RecordCount(), 6);
}

// CloneFiltered shows the rows the recordset shows (a row added under the filter included), and
// the two filter on their own afterwards.
TEST_F(SampleRecordset, CloneFilteredTakesOverTheRowsShown) {
  rs->Filter("CANT > 5");
  rs->AddNew();  // visible although CANT is Null
  rs->Value("CODIGO", "D001");
  auto view = rs->CloneFiltered();
  EXPECT_EQ(view->Filter(), "CANT > 5");
  EXPECT_EQ(view->AbsolutePosition(), 1);
  EXPECT_EQ(Codes(*view), (std::vector<std::string>{"A001", "B010", "D001"}));
  view->Filter("");
  EXPECT_EQ(view->RecordCount(), 6);
  EXPECT_EQ(Codes(*rs), (std::vector<std::string>{"A001", "B010", "D001"}));
  rs->Filter("");
  EXPECT_EQ(rs->CloneFiltered()->RecordCount(), 6);
}

}  // namespace
}  // namespace lum
