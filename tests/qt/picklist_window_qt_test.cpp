// The pick list on real Qt windows: what Escoger gives back after the user's keys and clicks, and
// that the grid draws the model's rows, widths, hidden columns, alignment and number format.
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <string>

#include "lumapp/base/Failure.h"
#include "lumapp/routines/LumRutinas.h"
#include "lumapp/routines/OrigenFilas.h"
#include "qt/ModelWindow.h"
#include "qt/PickListWindow.h"
#include "qt_fixture.h"

namespace lum::qt::test {
namespace {

// Drives the pick list with real key presses and mouse clicks and compares what comes back with
// five known rows. A test queues a script with Then and opens the window through Escoger or
// ShowModal; that call blocks, so the script runs inside it, checks the live window and usually
// closes it. Results that outlive the window are compared once the call has returned. The integer
// column tests build their own recordset and show the model directly, to see where a failed search
// is reported. The key code test needs no window.
const char* const kDef = "Nombre TEXTO; Codigo TEXTO; Saldo NUMERO";
// Commas part the columns and semicolons the rows. Counting from 0, rows 1 and 3 hold "Banco",
// rows 2 and 3 hold "Sur", and row 3 alone holds both. The search tests rely on these positions,
// so adding or moving a row changes their expected values.
const char* const kData =
    "Caja Central,1.1.01,100;Banco Norte,1.1.02,1234.5;Clientes Sur,1.3.01,300;"
    "Banco Sur,1.1.03,-40;Proveedores,2.1.01,500";

// The starting values do not occur in the test data, so a result left alone, such as "antes" after
// Escape, can be told from one that was written.
struct Pick {
  bool picked = false;
  std::string value = "antes", description = "antes", registro = "antes";
  int32_t count = -1;
};

class PickListTest : public QtWindowTest {
 protected:
  // Returns after the window has closed, so its script must be queued beforehand. The value
  // travels in a Variant and is copied back as text, while the other results go straight into the
  // Pick.
  Pick Escoger(int32_t colDep, const std::string& initial = "",
               const std::string& widths = "2500; 1200; 1500", const std::string& data = kData) {
    Pick p;
    Variant value(p.value);
    LumRutinas r;
    p.picked = r.Escoger(widths, initial, colDep, value, "", p.description, p.registro, p.count,
                         "UBOUND", kDef, data);
    p.value = value.ToText();
    return p;
  }

  static QTableView* Grid(QWidget& w) { return w.findChild<QTableView*>("grdOrigen"); }
  static std::string StatusText(QWidget& w) {
    return w.findChild<QLabel*>("LblEstado")->text().toStdString();
  }
  // Counts from 0 among the rows now in the model, so a row's number can change after F7; -1 means
  // there is no current cell.
  static int CurrentRow(QWidget& w) { return Grid(w)->currentIndex().row(); }
};

// The cases share one data set but each opens a new window, so no search text or filter carries
// over. The expected description is the Codigo text of the chosen row, whichever column colDep
// asks for.
TEST_F(PickListTest, GivesBackTheRowTheUserChose) {
  struct Case {
    const char* name;
    int32_t colDep;
    const char* initial;
    std::function<void(QWidget&)> user;
    bool picked;
    const char* value;
    const char* description;
  } cases[] = {
      {"typing finds a row containing the text", 1, "",
       [](QWidget& w) {
         Type(w, "nco");
         Press(w, Qt::Key_Return);
       },
       true, "Banco Norte", "1.1.02"},
      {"F4 steps to the next match", 1, "",
       [](QWidget& w) {
         Type(w, "banco");
         Press(w, Qt::Key_F4);
         Press(w, Qt::Key_Return);
       },
       true, "Banco Sur", "1.1.03"},
      {"F4 past the last match stays", 1, "",
       [](QWidget& w) {
         Type(w, "banco");
         Press(w, Qt::Key_F4);
         Press(w, Qt::Key_F4);
         // Rows 1 and 3 match "banco". The first F4 reaches row 3; the second finds nothing below
         // it, so the status names the text in capitals and the row stays at 3 instead of wrapping
         // round to 1.
         EXPECT_EQ(StatusText(w),
                   "No se encontro: BANCO\n << F4 = SIGUIENTE >>   << F5 = ANTERIOR >>");
         EXPECT_EQ(CurrentRow(w), 3);
         Press(w, Qt::Key_Return);
       },
       true, "Banco Sur", "1.1.03"},
      {"F5 steps back", 1, "",
       [](QWidget& w) {
         Type(w, "banco");
         Press(w, Qt::Key_F4);
         Press(w, Qt::Key_F5);
         Press(w, Qt::Key_Return);
       },
       true, "Banco Norte", "1.1.02"},
      {"F7 twice keeps the rows matching both", 1, "",
       [](QWidget& w) {
         Type(w, "sur");
         Press(w, Qt::Key_F7);
         EXPECT_EQ(Grid(w)->model()->rowCount(), 2);
         // F7 must also clear the typed text: if "banco" were added to "sur", the search would be
         // for "surbanco", which no row holds.
         Type(w, "banco");
         Press(w, Qt::Key_F7);
         EXPECT_EQ(Grid(w)->model()->rowCount(), 1);
         EXPECT_EQ(Grid(w)->model()->index(0, 0).data().toString().toStdString(), "Banco Sur");
         Press(w, Qt::Key_Return);
       },
       true, "Banco Sur", "1.1.03"},
      {"arrow keys move the row", 1, "",
       [](QWidget& w) {
         Press(w, Qt::Key_Down);
         Press(w, Qt::Key_Down);
         Press(w, Qt::Key_Down);
         Press(w, Qt::Key_Up);
         // Three steps down from row 0 reach row 3, and one step up gives row 2.
         EXPECT_EQ(CurrentRow(w), 2);
         Press(w, Qt::Key_Return);
       },
       true, "Clientes Sur", "1.3.01"},
      {"Backspace drops the last letter and searches again", 1, "",
       [](QWidget& w) {
         Type(w, "banco s");
         EXPECT_EQ(CurrentRow(w), 3);
         Press(w, Qt::Key_Backspace);
         // Removing the "s" leaves the blank before it, hence two spaces before the closing marks.
         // The search starts over from the top: "BANCO " already fits row 1, although the current
         // row was 3.
         EXPECT_EQ(w.windowTitle().toStdString(), "Buscando: << BANCO  >> - Buscando por: Nombre");
         EXPECT_EQ(CurrentRow(w), 1);
         Press(w, Qt::Key_Return);
       },
       true, "Banco Norte", "1.1.02"},
      {"Right arrow searches the next column", 1, "",
       [](QWidget& w) {
         Press(w, Qt::Key_Right);
         // Among the codes just 1.3.01 contains this text, and no name does, so finding a row
         // proves that the search changed column.
         Type(w, "1.3");
         EXPECT_EQ(w.windowTitle().toStdString(), "Buscando: << 1.3 >> - Buscando por: Codigo");
         Press(w, Qt::Key_Return);
       },
       true, "Clientes Sur", "1.3.01"},
      {"the second column is given back", 2, "",
       [](QWidget& w) {
         // The text is still looked for in Nombre; colDep 2 changes which column is given back,
         // not which one is searched.
         Type(w, "prov");
         Press(w, Qt::Key_Return);
       },
       true, "2.1.01", "2.1.01"},
      {"a click picks the row", 1, "",
       [](QWidget& w) {
         QTableView* g = Grid(w);
         // visualRect answers in viewport coordinates, so the click has to go to the viewport and
         // not to the grid itself.
         const QRect cell = g->visualRect(g->model()->index(3, 1));
         QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
         EXPECT_EQ(CurrentRow(w), 3);
         Press(w, Qt::Key_Return);
       },
       true, "Banco Sur", "1.1.03"},
      {"the initial text finds its row", 1, "clientes",
       [](QWidget& w) {
         // An initial text is laid out with other blanks than a typed one: two before the text and
         // none before the dash.
         EXPECT_EQ(w.windowTitle().toStdString(),
                   "Buscando: <<  CLIENTES >>- Buscando por: Nombre");
         Press(w, Qt::Key_Return);
       },
       true, "Clientes Sur", "1.3.01"},
      {"Escape picks nothing", 1, "",
       [](QWidget& w) {
         Type(w, "banco");
         Press(w, Qt::Key_Escape);
       },
       false, "antes", "antes"},
      {"closing the window picks nothing", 1, "",
       [](QWidget& w) {
         Type(w, "banco");
         w.close();
       },
       false, "antes", "antes"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before Escoger, because a window shown with an empty queue fails the test.
    Then(c.user);
    Pick p = Escoger(c.colDep, c.initial);
    EXPECT_EQ(p.picked, c.picked);
    EXPECT_EQ(p.value, c.value);
    EXPECT_EQ(p.description, c.description);
    // The row count is written even when the user picks nothing, unlike the value and the
    // description.
    EXPECT_EQ(p.count, 5);
  }
}

TEST_F(PickListTest, TheRowTextHoldsEveryColumn) {
  Then([](QWidget& w) {
    Type(w, "sur");
    Press(w, Qt::Key_Return);
  });
  Pick p = Escoger(1);
  // "sur" stops at Clientes Sur, row 2, ahead of Banco Sur in row 3. Saldo appears here as the
  // plain value 300, without the two decimals of the grid.
  EXPECT_EQ(p.registro, "Nombre=Clientes Sur|Codigo=1.3.01|Saldo=300");
}

TEST_F(PickListTest, TheGridFollowsTheSearch) {
  Then([](QWidget& w) {
    Type(w, "banco");
    EXPECT_EQ(CurrentRow(w), 1);
    EXPECT_EQ(Grid(w)->currentIndex().column(), 0);
    EXPECT_EQ(w.windowTitle().toStdString(), "Buscando: << BANCO >> - Buscando por: Nombre");
    // While a search succeeds, the status shows the Codigo text of the current row, so it has to
    // change along with the row.
    EXPECT_EQ(StatusText(w), "1.1.02");
    Press(w, Qt::Key_F4);
    EXPECT_EQ(CurrentRow(w), 3);
    EXPECT_EQ(StatusText(w), "1.1.03");
    // The whole current row is marked.
    EXPECT_TRUE(Grid(w)->selectionModel()->isRowSelected(3, QModelIndex()));
    EXPECT_FALSE(Grid(w)->selectionModel()->isRowSelected(1, QModelIndex()));
    Press(w, Qt::Key_Escape);
  });
  Escoger(1);
}

// Widths 800 and 4000 on three columns: the third is hidden, the window 800 + 4000 + 750 wide.
TEST_F(PickListTest, ColumnWidthsAndHiddenColumns) {
  // A column is hidden when its width is 0 or is not given at all. The window is the sum of the
  // widths plus 750, and the grid is 100 narrower: for "800; 4000" that is 5550 and 5450.
  struct Case {
    const char* widths;
    int32_t w0, w1, w2;  // 0: hidden
    int32_t window;
  } cases[] = {
      {"800; 4000", 800, 4000, 0, 800 + 4000 + 750},
      {"800;4000;1200", 800, 4000, 1200, 6000 + 750},
      {"0;3000;1000", 0, 3000, 1000, 4000 + 750},
      {"2000", 2000, 0, 0, 2000 + 750},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.widths);
    Then([&](QWidget& w) {
      // The cast is unchecked, so it holds for scripts that run on a ModelWindow and not on, say,
      // a message box.
      const auto* win = static_cast<ModelWindow*>(&w);
      QTableView* g = Grid(w);
      const int32_t expected[] = {c.w0, c.w1, c.w2};
      for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g->isColumnHidden(i), expected[i] == 0);
        if (expected[i] > 0) {
          // The widths are in model units; Px turns them into pixels, and the window's own Px is
          // used so that both sides are converted alike.
          EXPECT_EQ(g->columnWidth(i), win->Px(expected[i]));
        }
      }
      EXPECT_EQ(w.width(), win->Px(c.window));
      EXPECT_EQ(g->width(), win->Px(c.window - 100));
      Press(w, Qt::Key_Escape);
    });
    Escoger(1, "", c.widths);
  }
}

TEST_F(PickListTest, ThirdColumnRightAlignedWithStandardNumbers) {
  Then([](QWidget& w) {
    QAbstractItemModel* m = Grid(w)->model();
    auto align = [&](int col) {
      // The role also carries vertical flags; the mask leaves the horizontal part for the
      // comparison.
      return Qt::Alignment(m->index(0, col).data(Qt::TextAlignmentRole).toInt()) &
             Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(align(0), Qt::AlignLeft);
    EXPECT_EQ(align(1), Qt::AlignLeft);
    EXPECT_EQ(align(2), Qt::AlignRight);
    EXPECT_EQ(m->index(1, 2).data().toString().toStdString(), "1,234.50");
    EXPECT_EQ(m->index(3, 2).data().toString().toStdString(), "-40.00");
    // The code has dots and digits but stays as it is, since the number format belongs to the
    // third column. The texts above rely on the fixture setting "." as the decimal separator.
    EXPECT_EQ(m->index(1, 1).data().toString().toStdString(), "1.1.02");
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString().toStdString(), "Saldo");
    Press(w, Qt::Key_Escape);
  });
  Escoger(1);
}

TEST_F(PickListTest, SizedForAtMostSixteenRows) {
  // The semicolon goes before each row but the first, so that no empty row is left at the end:
  // rows(2) gives "Fila 0,c,1;Fila 1,c,1".
  auto rows = [](int n) {
    std::string data;
    for (int i = 0; i < n; ++i) data += (i ? ";Fila " : "Fila ") + std::to_string(i) + ",c,1";
    return data;
  };
  struct Case {
    int rows, shown;
  } cases[] = {{5, 5}, {15, 15}, {16, 16}, {40, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    Then([&](QWidget& w) {
      const auto* win = static_cast<ModelWindow*>(&w);
      QTableView* g = Grid(w);
      // Five rows give 250 * 5 + 200 = 1450, and a window of 1450 + 1575 + 500 = 3525. With 40
      // rows the height is that of 16: 4200, and 6275 for the window.
      const int gridHeight = 250 * c.shown + 200;
      EXPECT_EQ(g->height(), win->Px(gridHeight));
      EXPECT_EQ(w.height(), win->Px(gridHeight + 1575 + 500));
      QWidget* box = w.findChild<QWidget*>("PicEstado");
      EXPECT_EQ(box->geometry(), QRect(0, w.height() - win->Px(1575), w.width(), win->Px(1575)));
      // The rows it is sized for fit in the grid; more need the scroll bar.
      const int last = c.shown - 1;
      // The bottom edge of the last row counted in the height must lie inside the viewport, which
      // is what the header and frame leave of the grid.
      EXPECT_LE(g->rowViewportPosition(last) + g->rowHeight(last), g->viewport()->height());
      EXPECT_EQ(g->verticalScrollBar()->maximum() > 0, c.rows > c.shown)
          << "viewport " << g->viewport()->height() << " header " << g->horizontalHeader()->height()
          << " row " << g->rowHeight(0) << " hbar " << g->horizontalScrollBar()->isVisible()
          << " max " << g->verticalScrollBar()->maximum();
      Press(w, Qt::Key_Escape);
    });
    Pick p = Escoger(1, "", "2500; 1200; 1500", rows(c.rows));
    EXPECT_EQ(p.count, c.rows);
  }
}

TEST_F(PickListTest, StatusLabelInTimesNewRoman) {
  Then([](QWidget& w) {
    auto* label = w.findChild<QLabel*>("LblEstado");
    EXPECT_EQ(label->font().family().toStdString(), "Times New Roman");
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 20.25);
    const auto* win = static_cast<ModelWindow*>(&w);
    // The window is 5200 + 750 = 5950 wide and the label 25 less, 5925.
    EXPECT_EQ(label->width(), win->Px(2500 + 1200 + 1500 + 750 - 25));
    Press(w, Qt::Key_Escape);
  });
  Escoger(1);
}

// An integer column searched with a text that is not a whole number: outside debug mode the
// failure is reported in the system message box and the window goes on; in debug mode it reaches
// the caller of the display.
class IntegerColumnTest : public PickListTest {
 protected:
  void SetUp() override {
    // The base fixture goes first, as it creates dialogs_ and resets debug mode and the regional
    // settings.
    PickListTest::SetUp();
    rs_ = std::make_shared<Recordset>();
    rs_->Fields().Append("Numero", adInteger);
    rs_->Fields().Append("Nombre", adVarChar, 40);
    rs_->Open();
    const char* names[] = {"uno", "dos", "tres"};
    for (int i = 0; i < 3; ++i) {
      rs_->AddNew();
      rs_->Value("Numero", Variant(int32_t(i + 1)));
      rs_->Value("Nombre", Variant(names[i]));
      rs_->Update();
    }
    // Adding rows leaves the last one current; the model is to start from the first.
    rs_->MoveFirst();
    model_.datOrigen = rs_;
    model_.AncColS = "1000;2000";
    model_.Load();
  }
  RecordsetPtr rs_;
  OrigenFilas model_;
};

TEST_F(IntegerColumnTest, ANumberFindsItsRow) {
  Then([](QWidget& w) {
    Type(w, "3");
    // The numbers start at 1 and the grid rows at 0, so 3 is in row 2. It is given back as text.
    EXPECT_EQ(CurrentRow(w), 2);
    Press(w, Qt::Key_Return);
  });
  dialogs_->ShowModal(model_);
  EXPECT_TRUE(model_.DevolvioDato);
  EXPECT_EQ(model_.ValorDev, "3");
}

TEST_F(IntegerColumnTest, OutsideDebugModeTheFailureIsReported) {
  std::string reported;
  // Two scripts are needed, since the message box opens while this one is still inside Type. The
  // fixture takes a script off the queue before running it, so the box gets the second one; this
  // one then goes on and finds its window still open.
  Then([](QWidget& w) {
    Type(w, "x");
    EXPECT_TRUE(w.isVisible());
    Press(w, Qt::Key_Escape);
  });
  Then([&](QWidget& w) {
    auto* box = qobject_cast<QMessageBox*>(&w);
    ASSERT_NE(box, nullptr);
    // The text is copied before the click, because the box is gone once ShowModal returns.
    reported = box->text().toStdString();
    box->button(QMessageBox::Ignore)->click();
  });
  dialogs_->ShowModal(model_);
  // rfind with start position 0 can match at the beginning alone, so this compares the prefix and
  // leaves the rest of the message free.
  EXPECT_EQ(reported.rfind("Ocurrió el error No. 13: ", 0), 0u) << reported;
  EXPECT_FALSE(model_.DevolvioDato);
}

TEST_F(IntegerColumnTest, InDebugModeTheFailureReachesTheCaller) {
  Session().Globales().ModoDepuracion = true;
  // The script does not close the window: the failure itself has to end the display and leave
  // ShowModal as an exception.
  Then([](QWidget& w) { Type(w, "x"); });
  try {
    dialogs_->ShowModal(model_);
    ADD_FAILURE() << "the failure did not reach the caller";
  } catch (const Failure& f) {
    EXPECT_EQ(f.Number(), err::TypeMismatch);
  }
}

// Letters and digits have the same number on both sides, such as 65 for A, while Qt numbers keys
// like Return and F4 in a high range of its own that needs translating. Both Enter keys become 13,
// and an unknown key gives 0.
TEST(VirtualKeyTest, QtKeysBecomeVirtualKeys) {
  struct Case {
    int qt, vk;
  } cases[] = {
      {Qt::Key_Return, 13},   {Qt::Key_Enter, 13}, {Qt::Key_Escape, 27}, {Qt::Key_F4, 115},
      {Qt::Key_F5, 116},      {Qt::Key_F7, 118},   {Qt::Key_Left, 37},   {Qt::Key_Up, 38},
      {Qt::Key_Right, 39},    {Qt::Key_Down, 40},  {Qt::Key_Tab, 9},     {Qt::Key_Delete, 46},
      {Qt::Key_Backspace, 8}, {Qt::Key_A, 65},     {Qt::Key_Z, 90},      {Qt::Key_0, 48},
      {Qt::Key_F1, 112},      {Qt::Key_Home, 36},  {Qt::Key_unknown, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.qt);
    EXPECT_EQ(VirtualKey(c.qt), c.vk);
  }
}

}  // namespace
}  // namespace lum::qt::test
