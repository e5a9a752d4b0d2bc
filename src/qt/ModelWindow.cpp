#include "qt/ModelWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <utility>

#include "lumapp/qt/QtDialogs.h"

namespace lum::qt {

ModelWindow::ModelWindow(QWidget* parent) : QDialog(parent) {}

int ModelWindow::Px(int32_t twips) const { return TwipsToPixels(twips, LogicalDpi(screen())); }

void ModelWindow::Run(const std::function<void(QWidget&)>& shown) {
  running_ = true;
  Forward([] {});  // the first drawing; a model that is already done shows nothing
  if (!finished_) {
    QTimer::singleShot(0, this, [this, shown] {
      activateWindow();
      Forward([this] { ModelActivate(); });
      activated_ = true;
      // What the model's first drawing asked of Qt (layouts, scroll ranges) is done before
      // anybody looks at the window.
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      if (!finished_ && shown) shown(*this);
    });
    exec();
  }
  running_ = false;
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void ModelWindow::Forward(const std::function<void()>& call) {
  if (finished_) return;
  try {
    call();
    Draw();
  } catch (...) {
    failure_ = std::current_exception();
    Finish();
    return;
  }
  if (Done()) Finish();
}

void ModelWindow::Finish() {
  finished_ = true;
  if (isVisible()) done(0);
}

bool ModelWindow::event(QEvent* e) {
  // The first activation is forwarded once the modal loop runs (Run); later ones as they come,
  // for instance when a window shown over this one closes.
  if (e->type() == QEvent::WindowActivate && activated_) Forward([this] { ModelActivate(); });
  return QDialog::event(e);
}

void ModelWindow::closeEvent(QCloseEvent* e) {
  // The model decides; Forward hides the window when the model has unloaded itself.
  e->ignore();
  Forward([this] { ModelClose(); });
}

void ModelWindow::reject() {
  // Escape is the model's key; the window never closes on its own.
}

}  // namespace lum::qt
