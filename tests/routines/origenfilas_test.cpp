// The pick-list window model driven headless, as a user drives the window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/contracts/Recordset.h"
#include "lumapp/contracts/companions/cGlobales.h"
#include "lumapp/routines/LumRutinas.h"
#include "lumapp/routines/OrigenFilas.h"
#include "lumapp/state/SessionState.h"
#include "support/ScriptedDialogs.h"

namespace lum {
namespace {

using K = OrigenFilas::Keys;

const std::string kNotFoundTail = "\r << F4 = SIGUIENTE >>   << F5 = ANTERIOR >>";

struct Person {
  const char* nombre;
  Variant ciudad;
  int32_t codigo;
  Variant saldo;
};

// nombre (text), ciudad (text), codigo (whole number), saldo (double).
const std::vector<Person> kPeople = {
    {"Bernardo Ruiz", "Lima", 10, 5.5},   // 0
    {"Ana Pérez", "Quito", 20, Null},     // 1
    {"Juan Andrade", "Cuenca", 30, 1.0},  // 2
    {"Mariana Sosa", "Loja", 40, 2.0},    // 3
    {"Pedro Gil", Null, 50, 3.0},         // 4
    {"ANABEL Díaz", "Quito", 60, 4.0},    // 5
};

RecordsetPtr People() {
  auto rs = std::make_shared<Recordset>();
  rs->Fields().Append("nombre", adVarChar, 50);
  rs->Fields().Append("ciudad", adVarChar, 50);
  rs->Fields().Append("codigo", adInteger);
  rs->Fields().Append("saldo", adDouble);
  rs->Open();
  for (const Person& p : kPeople) {
    rs->AddNew();
    rs->Value("nombre", Variant(p.nombre));
    rs->Value("ciudad", p.ciudad);
    rs->Value("codigo", Variant(p.codigo));
    rs->Value("saldo", p.saldo);
    rs->Update();
  }
  rs->MoveFirst();
  return rs;
}

// n rows of one text column "Fila 1", "Fila 2"...
RecordsetPtr Numbered(int n, int columns = 1) {
  auto rs = std::make_shared<Recordset>();
  for (int c = 0; c < columns; ++c) rs->Fields().Append("c" + std::to_string(c), adVarChar, 20);
  rs->Open();
  for (int i = 1; i <= n; ++i) {
    rs->AddNew();
    for (int c = 0; c < columns; ++c)
      rs->Fields().Item(c).Value(Variant("Fila " + std::to_string(i)));
    rs->Update();
  }
  if (n > 0) rs->MoveFirst();
  return rs;
}

class PickList : public ::testing::Test {
 protected:
  void SetUp() override { Session().Globales().ModoDepuracion = false; }
  void TearDown() override { Session().Globales().ModoDepuracion = false; }

  // A loaded and active window over the people, searching column `colBus` (1-based; 0 = first).
  OrigenFilas& Open(const std::string& widths = "3000;1500;800;900", const std::string& ini = "",
                    int16_t colBus = 0, RecordsetPtr rows = People()) {
    w.datOrigen = std::move(rows);
    w.AncColS = widths;
    w.ParteIni = ini;
    w.ColBus = colBus;
    w.ColDep = 1;
    w.Load();
    w.Activate();
    return w;
  }
  std::string Nombre() { return w.datOrigen->Value("nombre").ToText(); }
  std::string Searching(const std::string& text, const std::string& column) {
    return "Buscando: << " + text + " >> - Buscando por: " + column;
  }

  std::shared_ptr<test::ScriptedDialogs> dialogs = std::make_shared<test::ScriptedDialogs>();
  test::UseDialogs use{dialogs};
  OrigenFilas w;
};

TEST_F(PickList, ColumnWidthTextLaysOutTheGrid) {
  struct Case {
    std::string widths;
    std::vector<int32_t> width;  // per column
    std::vector<bool> visible;
    std::vector<bool> right;
    int numCol;
    int32_t windowWidth;
  };
  const std::vector<Case> cases = {
      {"800; 4000",
       {800, 4000, 0, 0},
       {true, true, false, false},
       {false, false, false, false},
       2,
       5550},
      {"800;4000;1200",
       {800, 4000, 1200, 0},
       {true, true, true, false},
       {false, false, true, false},
       3,
       6750},
      {"800;0;1200;700",
       {800, 0, 1200, 700},
       {true, false, true, true},
       {false, false, true, true},
       4,
       3450},
      // Every character but digits and ";" is skipped.
      {"8a0x0 ; w=4000px",
       {800, 4000, 0, 0},
       {true, true, false, false},
       {false, false, false, false},
       2,
       5550},
      // More widths than columns: the extra ones only count in the window width.
      {"100;200;300;400;500",
       {100, 200, 300, 400},
       {true, true, true, true},
       {false, false, true, true},
       5,
       2250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.widths);
    OrigenFilas x;
    x.datOrigen = People();
    x.AncColS = c.widths;
    x.Load();
    ASSERT_FALSE(x.HayQueCerrar);
    ASSERT_EQ(x.Columns().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(x.Columns()[i].Width, c.width[i]);
      EXPECT_EQ(x.Columns()[i].Visible, c.visible[i]);
      EXPECT_EQ(x.Columns()[i].RightAligned, c.right[i]);
    }
    EXPECT_EQ(x.NumCol, c.numCol);
    EXPECT_EQ(x.WindowWidth(), c.windowWidth);
    EXPECT_EQ(x.GridWidth(), c.windowWidth - 100);
    EXPECT_EQ(x.WindowTop(), 2000);
    EXPECT_EQ(x.StatusLabelWidth(), c.windowWidth - 25);
    // Only the double column is given the "Standard" format.
    EXPECT_EQ(x.Columns()[3].NumberFormat, "Standard");
    EXPECT_EQ(x.Columns()[0].NumberFormat, "");
    EXPECT_EQ(x.Columns()[2].NumberFormat, "");
  }
}

TEST_F(PickList, ColumnsPastTheEleventhKeepTheirWidth) {
  OrigenFilas x;
  x.datOrigen = Numbered(3, 13);
  x.AncColS = "1;2;3";
  x.Load();
  ASSERT_EQ(x.Columns().size(), 13u);
  EXPECT_EQ(x.Columns()[2].Width, 3);
  for (size_t i = 3; i <= 10; ++i) EXPECT_FALSE(x.Columns()[i].Visible) << i;
  for (size_t i = 11; i <= 12; ++i) {
    EXPECT_TRUE(x.Columns()[i].Visible) << i;
    EXPECT_EQ(x.Columns()[i].Width, OrigenFilas::kDefaultColumnWidth) << i;
  }
}

TEST_F(PickList, GridIsSizedForAtMostSixteenRows) {
  struct Case {
    int rows, shown;
  };
  for (Case c : std::vector<Case>{{1, 1}, {15, 15}, {16, 16}, {17, 16}, {40, 16}}) {
    SCOPED_TRACE(c.rows);
    OrigenFilas x;
    x.datOrigen = Numbered(c.rows);
    x.AncColS = "2000";
    x.Load();
    EXPECT_EQ(x.RowsShown(), c.shown);
    EXPECT_EQ(x.GridHeight(), 250 * c.shown + 200);
    EXPECT_EQ(x.WindowHeight(), 250 * c.shown + 200 + 1575 + 500);
  }
}

TEST_F(PickList, TypingFindsTheFirstRowContainingTheTextInAnyCase) {
  struct Case {
    std::string typed;
    int row;  // -1: not found
  };
  const std::vector<Case> cases = {
      {"an", 1},    {"AN", 1},    {"aN", 1},    {"na", 0},  // "Bernardo": in that order
      {"dr", 2},    {"pérez", 1}, {"PÉREZ", 1}, {"díaz", 5},
      {"ana p", 1}, {"sosa", 3},  {"qz", -1},   {"ana%z", 1},  // % and * as wildcards
      {"r*d", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    OrigenFilas& x = Open();
    x.ClickRow(4);  // start away from the first row
    dialogs->messageBoxes.clear();
    const std::string caption = x.Caption();
    x.Type(c.typed);
    EXPECT_TRUE(dialogs->messageBoxes.empty());
    EXPECT_EQ(x.ParteIni, c.typed);
    if (c.row >= 0) {
      EXPECT_EQ(x.Caption(), Searching(Upper(c.typed), "nombre"));
      EXPECT_EQ(x.CurrentRow(), c.row);
      EXPECT_EQ(x.Status(), kPeople[static_cast<size_t>(c.row)].ciudad.ToText());
    } else {
      EXPECT_EQ(x.CurrentRow(), 4);  // back on the row it was on, under the old caption
      EXPECT_EQ(x.Caption(), caption);
      EXPECT_EQ(x.Status(), "No se encontro: " + Upper(c.typed) + kNotFoundTail);
    }
    w = OrigenFilas();
  }
}

TEST_F(PickList, F4AndF5StepThroughMatchesAndStopAtTheEnds) {
  OrigenFilas& x = Open();
  x.Type("an");
  ASSERT_EQ(x.CurrentRow(), 1);
  const std::string notFound = "No se encontro: AN" + kNotFoundTail;
  struct Step {
    int key, row;
    bool found;
  };
  const std::vector<Step> steps = {
      {K::F4, 2, true}, {K::F4, 3, true}, {K::F4, 5, true}, {K::F4, 5, false},
      {K::F5, 3, true}, {K::F5, 2, true}, {K::F5, 1, true}, {K::F5, 1, false},
  };
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(n++);
    x.KeyDown(s.key);
    EXPECT_EQ(x.CurrentRow(), s.row);
    EXPECT_EQ(x.Status(), s.found ? kPeople[static_cast<size_t>(s.row)].ciudad.ToText() : notFound);
    EXPECT_EQ(x.Caption(), Searching("AN", "nombre"));
    EXPECT_EQ(x.ParteIni, "an");
  }
}

TEST_F(PickList, StepKeysDoNothingWithoutASearchText) {
  struct Case {
    int key;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{
           {K::F4, ""}, {K::F4, "%"}, {K::F4, "%%"}, {K::F5, ""}, {K::F5, "   "}, {K::F7, ""}}) {
    SCOPED_TRACE(std::to_string(c.key) + " [" + c.text + "]");
    OrigenFilas& x = Open();
    x.ClickRow(2);
    std::string status = x.Status(), caption = x.Caption();
    x.ParteIni = c.text;
    x.KeyDown(c.key);
    EXPECT_EQ(x.CurrentRow(), 2);
    EXPECT_EQ(x.Status(), status);
    EXPECT_EQ(x.Caption(), caption);
    EXPECT_EQ(x.datOrigen->Filter(), "");
    w = OrigenFilas();
  }
}

TEST_F(PickList, BackspaceDropsTheLastCharacterAndSearchesAgain) {
  OrigenFilas& x = Open();
  x.Type("juanx");
  EXPECT_EQ(x.CurrentRow(), 2);  // "juan" found, "juanx" not: the row stays
  EXPECT_EQ(x.Status(), "No se encontro: JUANX" + kNotFoundTail);
  x.KeyPress(U'\b');
  EXPECT_EQ(x.ParteIni, "juan");
  EXPECT_EQ(x.Status(), "Cuenca");
  // A character of several bytes goes as a whole.
  x.ParteIni = "pé";
  x.KeyPress(U'\b');
  EXPECT_EQ(x.ParteIni, "p");
  // Emptied: only the caption changes.
  x.KeyPress(U'\b');
  EXPECT_EQ(x.ParteIni, "");
  EXPECT_EQ(x.Caption(), Searching("", "nombre"));
  x.KeyPress(U'\b');
  EXPECT_EQ(x.ParteIni, "");
}

TEST_F(PickList, WildcardsAloneStartNoSearch) {
  for (const std::string text : {"*", "**", "*****", "%", "%%%%"}) {
    SCOPED_TRACE(text);
    OrigenFilas& x = Open();
    x.ClickRow(3);
    std::string status = x.Status(), caption = x.Caption();
    x.Type(text);
    EXPECT_EQ(x.CurrentRow(), 3);
    EXPECT_EQ(x.Status(), status);
    EXPECT_EQ(x.Caption(), caption);
    w = OrigenFilas();
  }
}

TEST_F(PickList, F7TwiceKeepsRowsMatchingBoth) {
  OrigenFilas& x = Open();
  x.Type("an");
  x.KeyDown(K::F7);
  EXPECT_EQ(x.ParteIni, "");
  EXPECT_EQ(x.RowCount(), 4);  // Ana, Juan, Mariana, ANABEL
  EXPECT_EQ(x.CurrentRow(), 0);
  x.Type("o");  // Bernardo and Pedro have an "o" too, but they are gone already
  x.KeyDown(K::F7);
  ASSERT_EQ(x.RowCount(), 1);
  EXPECT_EQ(x.Cell(0, 0), Variant("Mariana Sosa"));
  EXPECT_EQ(Nombre(), "Mariana Sosa");
  EXPECT_NE(x.datOrigen->Filter().find(" AND "), std::string::npos);
  // A filter that leaves nothing: off the rows, the not-found status.
  x.Type("zz");
  x.KeyDown(K::F7);
  EXPECT_EQ(x.RowCount(), 0);
  EXPECT_EQ(x.CurrentRow(), -1);
  EXPECT_EQ(x.Status(), "No se encontro: " + kNotFoundTail);
}

TEST_F(PickList, IntegerColumnSearchesForTheWholeNumber) {
  OrigenFilas& x = Open("3000;1500;800;900", "", 3);  // third column: codigo
  ASSERT_EQ(x.ColBus, 2);
  x.Type("40");
  EXPECT_EQ(x.CurrentRow(), 3);
  EXPECT_EQ(x.Caption(), Searching("40", "codigo"));
  x.KeyPress(U'\b');  // "4": equality, not "contains"
  EXPECT_EQ(x.CurrentRow(), 3);
  EXPECT_EQ(x.Status(), "No se encontro: 4" + kNotFoundTail);
}

TEST_F(PickList, IntegerColumnWithANonNumberReportsTheFailure) {
  OrigenFilas& x = Open("3000;1500;800;900", "", 3);
  x.ClickRow(1);
  // Typing: three-way report; Retry fails again, Abort leaves the handler.
  dialogs->Answer(MsgBoxResult::Retry).Answer(MsgBoxResult::Abort);
  x.Type("x");
  ASSERT_EQ(dialogs->messageBoxes.size(), 2u);
  for (const auto& m : dialogs->messageBoxes) {
    EXPECT_EQ(m.title, "Error inesperado");
    EXPECT_EQ(m.buttons, MsgBoxButtons::AbortRetryIgnore);
    EXPECT_EQ(m.text.rfind("Ocurrió el error No. 13: ", 0), 0u) << m.text;
  }
  EXPECT_EQ(x.CurrentRow(), 1);
  // F4 and F7: a notice with OK, and nothing moves or filters.
  for (int key : {K::F4, K::F7}) {
    SCOPED_TRACE(key);
    dialogs->messageBoxes.clear();
    dialogs->Answer(MsgBoxResult::OK);
    x.ParteIni = "x";
    x.KeyDown(key);
    ASSERT_EQ(dialogs->messageBoxes.size(), 1u);
    EXPECT_EQ(dialogs->messageBoxes[0].buttons, MsgBoxButtons::OK);
    EXPECT_EQ(dialogs->messageBoxes[0].text.rfind("Ocurrio el error: 13: ", 0), 0u);
    EXPECT_EQ(x.CurrentRow(), 1);
    EXPECT_EQ(x.datOrigen->Filter(), "");
  }
}

TEST_F(PickList, FailuresReachTheCallerOnlyInDebugMode) {
  OrigenFilas& x = Open("3000;1500;800;900", "", 3);
  Session().Globales().ModoDepuracion = true;
  x.ParteIni = "x";
  try {
    x.KeyDown(K::F4);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.Number(), err::TypeMismatch);
  }
  try {
    x.KeyPress(U'y');
    ADD_FAILURE() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.Number(), err::TypeMismatch);
  }
  EXPECT_TRUE(dialogs->messageBoxes.empty());
}

TEST_F(PickList, InitialTextSearchesForRowsBeginningWithIt) {
  struct Case {
    std::string ini;
    int row;
    std::string caption, status;
  };
  const std::vector<Case> cases = {
      {"ju", 2, "Buscando: <<  JU >>- Buscando por: nombre", "Buscando............"},
      {"an", 1, "Buscando: <<  AN >>- Buscando por: nombre", "Buscando............"},
      {"uan", 0, "Buscar código", "No se encontro: UAN" + kNotFoundTail},  // begins, not contains
      {"*", 0, "Buscar código", "Buscando............"},
      {"%%%%", 0, "Buscar código", "Buscando............"},
      {"", 0, "Buscar código", "Buscando............"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    OrigenFilas& x = Open("3000;1500", c.ini);
    EXPECT_FALSE(x.HayQueCerrar);
    EXPECT_EQ(x.CurrentRow(), c.row);
    EXPECT_EQ(x.Caption(), c.caption);
    EXPECT_EQ(x.Status(), c.status);
    w = OrigenFilas();
  }
}

TEST_F(PickList, InitialTextOnANumberColumnIsAnEquality) {
  OrigenFilas& x = Open("3000;1500;800;900", "30", 3);
  EXPECT_EQ(x.CurrentRow(), 2);
  EXPECT_EQ(x.Caption(), "Buscando: <<  30 >>- Buscando por: codigo");
}

TEST_F(PickList, SetUpFailureClosesTheWindowWhenItBecomesActive) {
  struct Case {
    std::string what;
    RecordsetPtr rows;
    std::string ini;
  };
  auto closed = People();
  closed->Close();
  const std::vector<Case> cases = {
      {"no recordset", nullptr, ""},
      {"closed recordset", closed, ""},
      {"initial text not a number", People(), "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OrigenFilas& x = Open("3000;1500;800;900", c.ini, 3, c.rows);
    EXPECT_TRUE(x.HayQueCerrar);
    EXPECT_TRUE(x.Descargado);
    EXPECT_FALSE(x.Visible());
    w = OrigenFilas();
  }
  EXPECT_TRUE(dialogs->messageBoxes.empty());
}

TEST_F(PickList, ArrowsTabAndDeleteEmptyTheSearchText) {
  struct Case {
    std::vector<int> keys;
    int colBus, row;
  };
  // NumCol is 3: the search column moves among the first three.
  const std::vector<Case> cases = {
      {{K::Right}, 1, 0},
      {{K::Right, K::Right, K::Right}, 2, 0},
      {{K::Left}, 0, 0},
      {{K::Right, K::Left}, 0, 0},
      {{K::Down, K::Down}, 0, 2},
      {{K::Down, K::Up}, 0, 0},
      {{K::Up}, 0, 0},
      {{K::Tab}, 0, 0},
      {{K::Delete}, 0, 0},
  };
  const std::vector<std::string> names = {"nombre", "ciudad", "codigo"};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    OrigenFilas& x = Open("3000;1500;800");
    x.ParteIni = "be";
    for (int k : c.keys) x.KeyDown(k);
    EXPECT_EQ(x.ParteIni, "");
    EXPECT_EQ(x.ColBus, c.colBus);
    EXPECT_EQ(x.CurrentColumn(), c.colBus);
    EXPECT_EQ(x.CurrentRow(), c.row);
    EXPECT_EQ(x.Caption(), Searching("", names[static_cast<size_t>(c.colBus)]));
    w = OrigenFilas();
  }
  // On the last row, Down stays there.
  OrigenFilas& x = Open();
  x.ClickRow(5);
  x.KeyDown(K::Down);
  EXPECT_EQ(x.CurrentRow(), 5);
}

TEST_F(PickList, MovingToARowShowsItsSecondColumn) {
  OrigenFilas& x = Open();
  x.ClickCell(3, 1);
  EXPECT_EQ(x.CurrentRow(), 3);
  EXPECT_EQ(x.ColBus, 1);
  EXPECT_EQ(x.Status(), "Loja");
  EXPECT_EQ(x.Caption(), Searching("", "ciudad"));
  // A Null second column leaves the status as it was.
  x.ClickRow(4);
  EXPECT_EQ(x.Status(), "Loja");
  x.ClickRow(0);
  EXPECT_EQ(x.Status(), "Lima");
}

TEST_F(PickList, CellsAreReadWithoutMovingTheCurrentRow) {
  OrigenFilas& x = Open();
  x.ClickRow(2);
  for (int32_t row : {5, 0, 3, 3, 4, 1}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(x.Cell(row, 0), Variant(kPeople[static_cast<size_t>(row)].nombre));
    EXPECT_EQ(x.Cell(row, 2), Variant(kPeople[static_cast<size_t>(row)].codigo));
  }
  EXPECT_EQ(x.CurrentRow(), 2);
  for (int32_t row : {-1, 6}) {
    try {
      x.Cell(row, 0);
      ADD_FAILURE() << row;
    } catch (const Failure& f) {
      EXPECT_EQ(f.Number(), err::SubscriptOutOfRange);
    }
  }
}

TEST_F(PickList, EnterTakesTheChosenColumnAndTheRowText) {
  OrigenFilas& x = Open();
  x.ColDep = 2;
  x.Type("pérez");
  x.KeyDown(K::Return);
  EXPECT_TRUE(x.DevolvioDato);
  EXPECT_EQ(x.ValorDev, "Quito");
  EXPECT_EQ(x.RegOF, "nombre=Ana Pérez|ciudad=Quito|codigo=20|saldo=");
  EXPECT_TRUE(x.HayQueCerrar);
  EXPECT_TRUE(x.Closing());
  EXPECT_FALSE(x.Visible());
  EXPECT_FALSE(x.Descargado);
  // Once closing, the window keys are ignored.
  x.KeyDown(K::Escape);
  EXPECT_TRUE(x.DevolvioDato);
  EXPECT_EQ(x.ValorDev, "Quito");
}

TEST_F(PickList, EscapeLeavesWithoutAChoice) {
  OrigenFilas& x = Open();
  x.Type("juan");
  x.KeyDown(K::Escape);
  EXPECT_FALSE(x.DevolvioDato);
  EXPECT_EQ(x.ValorDev, "");
  EXPECT_TRUE(x.Closing());
  EXPECT_FALSE(x.Visible());
  x.KeyDown(K::Return);
  EXPECT_FALSE(x.DevolvioDato);
}

TEST_F(PickList, EnterWithoutACurrentRowChoosesNothing) {
  OrigenFilas& x = Open();
  x.Type("zz");
  x.KeyDown(K::F7);
  ASSERT_EQ(x.RowCount(), 0);
  x.KeyDown(K::Return);
  EXPECT_FALSE(x.DevolvioDato);
  EXPECT_TRUE(x.Visible());
}

// Bytes that do not begin a well-formed UTF-8 sequence type U+FFFD each, as the library's decoder
// reads them: an overlong form never types the ASCII character it spells, and a surrogate or a
// code point beyond U+10FFFF never reaches the search text.
TEST_F(PickList, BrokenBytesTypeTheReplacementCharacter) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  struct Case {
    std::string typed, parteIni;
  };
  const std::vector<Case> cases = {
      {"\xC1\x81", r + r},                  // overlong "A"
      {"\xE0\x81\x81", r + r + r},          // overlong "A" in three bytes
      {"\xED\xA0\x80", r + r + r},          // the surrogate U+D800
      {"\xF4\x90\x80\x80", r + r + r + r},  // U+110000
      {"\xF5\x80\x80\x80", r + r + r + r},  // no such lead byte
      {"an\xC3", "an" + r},                 // truncated at the end
      {"\xC3"
       "a",
       r + "a"},                 // a lead byte without its continuation
      {"\xC3\xB1", "\xC3\xB1"},  // "ñ" itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.typed));
    OrigenFilas& x = Open();
    EXPECT_NO_THROW(x.Type(c.typed));
    EXPECT_EQ(x.ParteIni, c.parteIni);
    w = OrigenFilas();
  }
}

static_assert(std::is_copy_constructible_v<OrigenFilas> && std::is_copy_assignable_v<OrigenFilas>);
static_assert(std::is_nothrow_move_constructible_v<OrigenFilas> &&
              std::is_nothrow_move_assignable_v<OrigenFilas>);

// A copy has the whole window state of its own; a move takes it and leaves a usable window.
TEST_F(PickList, CopiesAndMovesCarryTheWindowState) {
  OrigenFilas& x = Open();
  x.Type("sosa");
  ASSERT_EQ(x.CurrentRow(), 3);
  const std::string caption = x.Caption(), status = x.Status();
  EXPECT_EQ(x.Cell(2, 0), Variant(kPeople[2].nombre));  // x has a clone on row 2

  OrigenFilas copy(x);
  EXPECT_EQ(copy.ParteIni, "sosa");
  EXPECT_EQ(copy.Caption(), caption);
  EXPECT_EQ(copy.Status(), status);
  EXPECT_TRUE(copy.Visible());
  EXPECT_EQ(copy.GridWidth(), x.GridWidth());
  ASSERT_EQ(copy.Columns().size(), x.Columns().size());
  EXPECT_EQ(copy.Columns()[1].Width, 1500);
  EXPECT_EQ(copy.Cell(5, 0), Variant(kPeople[5].nombre));

  // The copy's texts change apart from the original's.
  copy.KeyDown(K::Tab);
  EXPECT_EQ(copy.ParteIni, "");
  EXPECT_EQ(copy.Caption(), Searching("", "nombre"));
  EXPECT_EQ(x.Caption(), caption);
  copy.KeyDown(K::Escape);
  EXPECT_FALSE(copy.Visible());
  EXPECT_TRUE(x.Visible());

  OrigenFilas assigned;
  assigned = x;
  EXPECT_EQ(assigned.Caption(), caption);
  EXPECT_TRUE(assigned.Visible());

  // Each window walks a clone of its own for Cell(): reads through one never misplace the other.
  for (int32_t row : {5, 0, 4, 1, 3}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(x.Cell(row, 0), Variant(kPeople[static_cast<size_t>(row)].nombre));
    EXPECT_EQ(copy.Cell(5 - row, 0), Variant(kPeople[static_cast<size_t>(5 - row)].nombre));
    EXPECT_EQ(assigned.Cell(row, 2), Variant(kPeople[static_cast<size_t>(row)].codigo));
  }

  OrigenFilas moved(std::move(assigned));
  EXPECT_EQ(moved.Caption(), caption);
  EXPECT_EQ(moved.Status(), status);
  EXPECT_TRUE(moved.Visible());
  EXPECT_EQ(moved.Cell(0, 0), Variant(kPeople[0].nombre));
  // The moved-from window still answers, and takes a new state.
  (void)assigned.Loaded();
  (void)assigned.Caption();
  assigned = std::move(moved);
  EXPECT_EQ(assigned.Caption(), caption);
  assigned = OrigenFilas();
  EXPECT_EQ(assigned.Caption(), "Buscar código");
  EXPECT_FALSE(assigned.Loaded());
}

}  // namespace
}  // namespace lum
