// The SQL viewer on a real Qt window: the text it shows, its layout, and the mouse pointer while
// it is open.
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <string>

#include "lumapp/routines/LumRutinas.h"
#include "lumapp/routines/OutSQL.h"
#include "qt/ModelWindow.h"
#include "qt_fixture.h"

namespace lum::qt::test {
namespace {

using SqlViewerTest = QtWindowTest;

// Opens the SQL viewer on a real window and checks its text, its geometry and the mouse pointer.
// Scripts queued with Then run while VerSQL or ShowModal blocks, and close the window by its
// button or directly. What they see is kept in variables of the test and compared after the call.
// Some tests go through VerSQL, as a caller would; others build the model themselves, so that its
// fields can be read after the window has closed.
QPlainTextEdit* Box(QWidget& w) { return w.findChild<QPlainTextEdit*>("TxtSQL"); }
QPushButton* Ok(QWidget& w) { return w.findChild<QPushButton*>("OKButton(0)"); }

TEST_F(SqlViewerTest, ShowsExactlyTheText) {
  const char* texts[] = {"", "SELECT 1", "SELECT *\r\nFROM cuentas\nWHERE nombre LIKE 'Año%';",
                         "  leading and trailing blanks  "};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    // This text is in none of the cases, so a script that did not run cannot pass for an empty
    // box.
    std::string shown = "not shown";
    Then([&](QWidget& w) {
      EXPECT_EQ(w.windowTitle().toStdString(), "Cadena SQL");
      // Read before the click, which closes the window.
      shown = Box(w)->toPlainText().toStdString();
      QTest::mouseClick(Ok(w), Qt::LeftButton);
    });
    LumRutinas().VerSQL(text);
    // The box shows line ends as line ends.
    std::string expected = text;
    // Each pass removes the carriage return of one pair and keeps the line feed, until no pair is
    // left: "*\r\nFROM" becomes "*\nFROM".
    for (size_t at; (at = expected.find("\r\n")) != std::string::npos;) expected.erase(at, 1);
    EXPECT_EQ(shown, expected);
  }
}

TEST_F(SqlViewerTest, DrawsTheModelLayout) {
  Then([](QWidget& w) {
    const auto* win = static_cast<ModelWindow*>(&w);
    // Expected sizes go through the window's own conversion, so the test holds at whatever scale
    // the window uses.
    auto px = [&](int32_t t) { return win->Px(t); };
    EXPECT_EQ(w.size(), QSize(px(OutSQL::kWindowWidth), px(OutSQL::kWindowHeight)));
    EXPECT_EQ(Box(w)->geometry(), QRect(px(OutSQL::kTextLeft), px(OutSQL::kTextTop),
                                        px(OutSQL::kTextWidth), px(OutSQL::kTextHeight)));
    QWidget* frame = w.findChild<QWidget*>("FraBotones");
    EXPECT_EQ(frame->geometry(), QRect(px(OutSQL::kFrameLeft), px(OutSQL::kFrameTop),
                                       px(OutSQL::kFrameWidth), px(OutSQL::kFrameHeight)));
    EXPECT_EQ(w.findChild<QWidget*>("ShapeBt")->geometry(),
              QRect(px(OutSQL::kShapeLeft), px(OutSQL::kShapeTop), px(OutSQL::kShapeWidth),
                    px(OutSQL::kShapeHeight)));
    // A widget's geometry is relative to its parent, so the button's position below is measured
    // from the frame and makes sense once this holds.
    EXPECT_EQ(Ok(w)->parentWidget(), frame);
    EXPECT_EQ(Ok(w)->text().toStdString(), "Aceptar");
    EXPECT_EQ(Ok(w)->geometry(), QRect(px(OutSQL::kButtonLeft), px(OutSQL::kButtonTop),
                                       px(OutSQL::kButtonWidth), px(OutSQL::kButtonHeight)));
    w.close();
  });
  OutSQL model;
  model.Sentencia = "SELECT 1";
  model.Load();
  dialogs_->ShowModal(model);
  // The window was closed without its button, and the model must still be marked as unloaded.
  EXPECT_TRUE(model.Descargado);
}

// The user's edits reach the box only; the text given stays as it was.
TEST_F(SqlViewerTest, EditsDoNotChangeTheText) {
  OutSQL model;
  // The text is set before Load, and Load comes before the window is shown.
  model.Sentencia = "SELECT 1";
  model.Load();
  Then([](QWidget& w) {
    // Type sends its keys to the focused control, and they go in at the cursor; without the move
    // to the end, " + 1" could land elsewhere in the text.
    Box(w)->setFocus();
    Box(w)->moveCursor(QTextCursor::End);
    Type(w, " + 1");
    QTest::mouseClick(Ok(w), Qt::LeftButton);
  });
  dialogs_->ShowModal(model);
  // The typed text does reach the model's TxtSQL, while Sentencia keeps what it was given.
  EXPECT_EQ(model.TxtSQL, "SELECT 1 + 1");
  EXPECT_EQ(model.Sentencia, "SELECT 1");
  EXPECT_TRUE(model.Descargado);
}

// While the viewer is open the pointer is the arrow; afterwards the caller's pointer is back.
TEST_F(SqlViewerTest, MousePointerDuringTheViewer) {
  // Hourglass and Arrow are set as override cursors of the application; Default means there is
  // none, so the shape in its row is not compared.
  struct Case {
    MousePointer before;
    bool overridden;
    Qt::CursorShape shape;
  } cases[] = {{MousePointer::Hourglass, true, Qt::WaitCursor},
               {MousePointer::Arrow, true, Qt::ArrowCursor},
               {MousePointer::Default, false, Qt::ArrowCursor}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.before));
    dialogs_->Pointer(c.before);
    // Starts as the caller's pointer, so in the Hourglass and Arrow cases the check below fails
    // unless the script saw it change.
    MousePointer during = c.before;
    const QCursor* overrideDuring = nullptr;
    Then([&](QWidget& w) {
      during = dialogs_->Pointer();
      overrideDuring = QGuiApplication::overrideCursor();
      QTest::mouseClick(Ok(w), Qt::LeftButton);
    });
    LumRutinas().VerSQL("SELECT 1");
    EXPECT_EQ(during, MousePointer::Default);
    EXPECT_EQ(overrideDuring, nullptr);
    EXPECT_EQ(dialogs_->Pointer(), c.before);
    const QCursor* after = QGuiApplication::overrideCursor();
    EXPECT_EQ(after != nullptr, c.overridden);
    if (after) {
      EXPECT_EQ(after->shape(), c.shape);
    }
    // The override cursor belongs to the whole application, so it is removed here, or it would
    // carry over into the next case and later tests.
    dialogs_->Pointer(MousePointer::Default);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  }
}

}  // namespace
}  // namespace lum::qt::test
