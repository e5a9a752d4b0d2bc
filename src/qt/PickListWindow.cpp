#include "qt/PickListWindow.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <cmath>

#include "lumapp/qt/QtDialogs.h"
#include "qt/RecordsetTableModel.h"

namespace lum::qt {

int VirtualKey(int qtKey) {
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
  switch (qtKey) {
    case Qt::Key_Backspace:
      return OrigenFilas::Keys::Back;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return OrigenFilas::Keys::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return OrigenFilas::Keys::Return;
    case Qt::Key_Escape:
      return OrigenFilas::Keys::Escape;
    case Qt::Key_Space:
      return 32;
    case Qt::Key_PageUp:
      return 33;
    case Qt::Key_PageDown:
      return 34;
    case Qt::Key_End:
      return 35;
    case Qt::Key_Home:
      return 36;
    case Qt::Key_Left:
      return OrigenFilas::Keys::Left;
    case Qt::Key_Up:
      return OrigenFilas::Keys::Up;
    case Qt::Key_Right:
      return OrigenFilas::Keys::Right;
    case Qt::Key_Down:
      return OrigenFilas::Keys::Down;
    case Qt::Key_Insert:
      return 45;
    case Qt::Key_Delete:
      return OrigenFilas::Keys::Delete;
    case Qt::Key_Shift:
      return 16;
    case Qt::Key_Control:
      return 17;
    case Qt::Key_Alt:
      return 18;
    default:
      return 0;
  }
}

PickListWindow::PickListWindow(OrigenFilas& model, QWidget* parent)
    : ModelWindow(parent), model_(model) {
  setObjectName("OrigenFilas");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  installEventFilter(this);

  grid_ = new QTableView(this);
  grid_->setObjectName("grdOrigen");
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setTabKeyNavigation(false);
  grid_->setWordWrap(false);
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setSectionsClickable(false);
  grid_->horizontalHeader()->setHighlightSections(false);
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid_->installEventFilter(this);
  grid_->viewport()->installEventFilter(this);

  // A picture box: a sunken panel across the bottom of the window.
  auto* box = new QFrame(this);
  box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  statusBox_ = box;
  statusBox_->setObjectName("PicEstado");
  status_ = new QLabel(statusBox_);
  status_->setObjectName("LblEstado");
  status_->setTextFormat(Qt::PlainText);
  status_->setWordWrap(true);
  status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QFont font(OrigenFilas::kStatusFont);
  font.setPointSizeF(OrigenFilas::kStatusFontSize);
  status_->setFont(font);
  setFocusProxy(grid_);
}

void PickListWindow::Bind() {
  // The rows shown follow the recordset: bound once, read again after its filter or row count
  // changed (a filter typed with F7).
  const RecordsetPtr& rs = model_.datOrigen;
  const std::string filter = rs && rs->State() == adStateOpen ? rs->Filter() : std::string();
  const int count = model_.RowCount();
  if (rows_ && boundTo_ == rs.get() && boundFilter_ == filter && boundRows_ == count) return;
  if (!rows_ || boundTo_ != rs.get()) {
    auto* rows = new RecordsetTableModel(rs, this);
    grid_->setModel(rows);
    delete rows_;
    rows_ = rows;
  } else {
    rows_->Reset();
  }
  boundTo_ = rs.get();
  boundFilter_ = filter;
  boundRows_ = count;
  LayOut();
}

void PickListWindow::LayOut() {
  const auto& columns = model_.Columns();
  for (int i = 0; i < int(columns.size()); ++i) {
    const auto& c = columns[size_t(i)];
    rows_->ColumnFormat(i, c.NumberFormat);
    rows_->ColumnAlignment(
        i, c.RightAligned ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    grid_->setColumnHidden(i, !c.Visible || c.Width <= 0);
    if (c.Visible && c.Width > 0) grid_->setColumnWidth(i, Px(c.Width));
  }
}

void PickListWindow::Draw() {
  setWindowTitle(QString::fromStdString(model_.Caption()));
  const int width = Px(model_.WindowWidth());
  const int height = Px(model_.WindowHeight());
  setFixedSize(width, height);

  Bind();

  // Rows of 250 twips, the header taking the 200 left over (and what the rounding leaves).
  const int frame = grid_->frameWidth() * 2;
  const int gridHeight = Px(model_.GridHeight());
  const double dpi = LogicalDpi(screen());
  const int rowHeight = std::max(1, int(std::floor(250 * dpi / 1440)));
  grid_->verticalHeader()->setDefaultSectionSize(rowHeight);
  grid_->verticalHeader()->setMinimumSectionSize(1);
  grid_->horizontalHeader()->setFixedHeight(
      std::max(12, gridHeight - frame - rowHeight * model_.RowsShown()));
  grid_->setGeometry(0, 0, Px(model_.GridWidth()), gridHeight);

  const int boxHeight = Px(OrigenFilas::kStatusBoxHeight);
  statusBox_->setGeometry(0, height - boxHeight, width, boxHeight);
  status_->setGeometry(0, 0, Px(model_.StatusLabelWidth()), Px(OrigenFilas::kStatusLabelHeight));
  QString status = QString::fromStdString(model_.Status());
  status.replace("\r\n", "\n").replace('\r', '\n');
  status_->setText(status);

  if (!placed_) {
    // Centred across the screen, at the model's top.
    placed_ = true;
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
      const QRect area = s->availableGeometry();
      move(area.x() + (area.width() - width) / 2, area.y() + Px(model_.WindowTop()));
    }
  }

  const int row = model_.CurrentRow();
  const int column = model_.CurrentColumn();
  if (row >= 0 && rows_ && row < rows_->rowCount()) {
    const QModelIndex at = rows_->index(row, std::clamp(column, 0, rows_->columnCount() - 1));
    if (grid_->currentIndex() != at)
      grid_->selectionModel()->setCurrentIndex(
          at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    grid_->scrollTo(at);
  } else if (grid_->selectionModel()) {
    grid_->selectionModel()->clear();
  }
  grid_->setFocus(Qt::OtherFocusReason);
}

bool PickListWindow::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
      // Every key is the model's; the grid's own navigation never runs.
      if (e->type() == QEvent::KeyPress) Key(static_cast<QKeyEvent*>(e));
      e->accept();
      return e->type() == QEvent::KeyPress;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (watched == grid_->viewport()) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::LeftButton) {
          const QModelIndex at = grid_->indexAt(m->position().toPoint());
          if (at.isValid()) Forward([this, at] { model_.ClickCell(at.row(), at.column()); });
        }
        return true;
      }
      break;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
      if (watched == grid_->viewport()) return true;  // no drag selection
      break;
    default:
      break;
  }
  return ModelWindow::eventFilter(watched, e);
}

void PickListWindow::Key(QKeyEvent* e) {
  const int vk = VirtualKey(e->key());
  if (vk != 0) Forward([this, vk] { model_.KeyDown(vk); });
  if (e->key() == Qt::Key_Backspace) {
    Forward([this] { model_.KeyPress(U'\b'); });
    return;
  }
  const QString text = e->text();
  for (char32_t ch : text.toUcs4()) {
    if (ch < 0x20 || ch == 0x7F) continue;  // the key's control character is its KeyDown
    Forward([this, ch] { model_.KeyPress(ch); });
  }
}

}  // namespace lum::qt
