#pragma once
// ModelWindow: the common frame of the modal windows that draw a window model. A subclass forwards
// each key and click to its model through Forward(), which draws the model again afterwards and
// ends the display once the model has hidden or unloaded itself. A failure the model lets through
// (debug mode) closes the window and is thrown again by Run(), so it reaches the caller of the
// display and never crosses Qt's event loop.
#include <QDialog>
#include <exception>
#include <functional>

class QScreen;

namespace lum::qt {

class ModelWindow : public QDialog {
  Q_OBJECT
 public:
  explicit ModelWindow(QWidget* parent);

  // Shows the window modally until the model is done; `shown` (if any) is called once the modal
  // event loop runs. Throws what the model threw while the window was up.
  void Run(const std::function<void(QWidget&)>& shown);

  // Pixels for twips on this window's screen.
  int Px(int32_t twips) const;

 protected:
  // Runs one model call, draws the model and ends the display when the model is done.
  void Forward(const std::function<void()>& call);

  virtual void Draw() = 0;           // show the model's state
  virtual bool Done() const = 0;     // the model hid or unloaded itself
  virtual void ModelActivate() = 0;  // the window became the active window
  virtual void ModelClose() = 0;     // closed by the window manager (not through the model)

  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;  // Escape reaches the model through the subclass's key handling

 private:
  void Finish();

  std::exception_ptr failure_;
  bool running_ = false;
  bool activated_ = false;  // the first activation has been forwarded
  bool finished_ = false;
};

}  // namespace lum::qt
