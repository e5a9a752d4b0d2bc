#pragma once
// lum::qt::QtDialogs: the Dialogs port on real Qt 6 Widgets windows. The system message box is a
// QMessageBox; the three window models are drawn by modal QDialogs that forward every key and click
// to the model and close when the model hides or unloads itself. The mouse pointer is the
// application's override cursor.
//
// A QApplication must exist before any window is shown. Sizes in twips become pixels at 15 twips a
// pixel at 96 dpi, scaled by the screen's logical dpi.
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "lumapp/base/Object.h"
#include "lumapp/routines/Dialogs.h"

class QScreen;

namespace lum::qt {

// Pixels for a length in twips (1440 twips an inch) at `logicalDpi`, rounded to the nearest pixel.
LUM_API int TwipsToPixels(int32_t twips, double logicalDpi);
// The logical dpi of `screen`, or of the primary screen when none is given (96 without a screen).
LUM_API double LogicalDpi(const QScreen* screen = nullptr);

// A host window handed to the library as an owner (MsgMio's FormCall): the message window is
// centred on it and stays over it.
struct LUM_API OwnerWindow : lum::Object {
  explicit OwnerWindow(QWidget* widget) : Widget(widget) {}
  QPointer<QWidget> Widget;
};

class LUM_API QtDialogs : public Dialogs {
 public:
  // `parent`: the window the dialogs are centred on when the model names no owner (none: screen).
  explicit QtDialogs(QWidget* parent = nullptr);
  ~QtDialogs() override;

  MsgBoxResult MessageBox(const std::string& text, MsgBoxButtons buttons, MsgBoxIcon icon,
                          const std::string& title) override;
  void ShowModal(FrmMsgBox& window) override;
  void ShowModal(OrigenFilas& window) override;
  void ShowModal(OutSQL& window) override;
  MousePointer Pointer() const override { return pointer_; }
  void Pointer(MousePointer p) override;

  // Called with every window (also the message boxes) once its modal event loop runs: a host can
  // take a picture of it, a test can drive it with key events. Empty: nothing is called.
  using ShownHook = std::function<void(QWidget&)>;
  void OnShown(ShownHook hook) { onShown_ = std::move(hook); }

 private:
  QWidget* Owner(const ObjectPtr& owner) const;

  QWidget* parent_;
  MousePointer pointer_ = MousePointer::Default;
  bool overridden_ = false;  // an override cursor of ours is on the application's stack
  ShownHook onShown_;
};

}  // namespace lum::qt
