#include "lumapp/qt/QtDialogs.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <cmath>

#include "lumapp/routines/FrmMsgBox.h"
#include "lumapp/routines/OrigenFilas.h"
#include "lumapp/routines/OutSQL.h"
#include "qt/MsgBoxWindow.h"
#include "qt/PickListWindow.h"
#include "qt/SqlViewerWindow.h"

namespace lum::qt {

int TwipsToPixels(int32_t twips, double logicalDpi) {
  return static_cast<int>(std::lround(static_cast<double>(twips) * logicalDpi / 1440.0));
}

double LogicalDpi(const QScreen* screen) {
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->logicalDotsPerInch() : 96.0;
}

QtDialogs::QtDialogs(QWidget* parent) : parent_(parent) {}

QtDialogs::~QtDialogs() {
  if (overridden_) QGuiApplication::restoreOverrideCursor();
}

QWidget* QtDialogs::Owner(const ObjectPtr& owner) const {
  if (auto* w = dynamic_cast<OwnerWindow*>(owner.get()); w && w->Widget) return w->Widget;
  // A window shown from inside another one (the SQL viewer over the message window) stands over it.
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return parent_;
}

MsgBoxResult QtDialogs::MessageBox(const std::string& text, MsgBoxButtons buttons, MsgBoxIcon icon,
                                   const std::string& title) {
  QMessageBox box(Owner(nullptr));
  box.setObjectName("MessageBox");
  box.setWindowTitle(QString::fromStdString(title.empty() ? ApplicationTitle() : title));
  box.setText(QString::fromStdString(text));
  box.setTextFormat(Qt::PlainText);
  switch (icon) {
    case MsgBoxIcon::None:
      box.setIcon(QMessageBox::NoIcon);
      break;
    case MsgBoxIcon::Critical:
      box.setIcon(QMessageBox::Critical);
      break;
    case MsgBoxIcon::Question:
      box.setIcon(QMessageBox::Question);
      break;
    case MsgBoxIcon::Exclamation:
      box.setIcon(QMessageBox::Warning);
      break;
    case MsgBoxIcon::Information:
      box.setIcon(QMessageBox::Information);
      break;
  }
  if (buttons == MsgBoxButtons::OK) {
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
  } else {
    box.setStandardButtons(QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
    box.setDefaultButton(QMessageBox::Abort);
    // Closing the box answers Abort, as the headless default does.
    box.setEscapeButton(QMessageBox::Abort);
  }
  if (onShown_) {
    ShownHook hook = onShown_;
    QTimer::singleShot(0, &box, [hook, &box] { hook(box); });
  }
  box.exec();
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Retry:
      return MsgBoxResult::Retry;
    case QMessageBox::Ignore:
      return MsgBoxResult::Ignore;
    case QMessageBox::Ok:
      return MsgBoxResult::OK;
    default:
      return buttons == MsgBoxButtons::OK ? MsgBoxResult::OK : MsgBoxResult::Abort;
  }
}

void QtDialogs::ShowModal(FrmMsgBox& window) {
  MsgBoxWindow w(window, Owner(window.Owner));
  w.Run(onShown_);
}

void QtDialogs::ShowModal(OrigenFilas& window) {
  PickListWindow w(window, Owner(nullptr));
  w.Run(onShown_);
}

void QtDialogs::ShowModal(OutSQL& window) {
  SqlViewerWindow w(window, Owner(nullptr));
  w.Run(onShown_);
}

void QtDialogs::Pointer(MousePointer p) {
  pointer_ = p;
  if (p == MousePointer::Default) {
    if (overridden_) QGuiApplication::restoreOverrideCursor();
    overridden_ = false;
    return;
  }
  const QCursor cursor(p == MousePointer::Hourglass ? Qt::WaitCursor : Qt::ArrowCursor);
  if (overridden_)
    QGuiApplication::changeOverrideCursor(cursor);
  else
    QGuiApplication::setOverrideCursor(cursor);
  overridden_ = true;
}

}  // namespace lum::qt
