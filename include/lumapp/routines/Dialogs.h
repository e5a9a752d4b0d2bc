#pragma once
// lum::Dialogs: the port through which the library shows its windows and the system message box.
// The session state holds the current one (Session().Dialogs); CurrentDialogs() answers the
// headless default when none is set: it writes the message to standard error and answers as if
// the window had been closed (Escape / Abort / not picked), so a program without a screen never hangs.
#include <cstdint>
#include <memory>
#include <string>

namespace lum {

class FrmMsgBox;
class OrigenFilas;
class OutSQL;

enum class MsgBoxButtons { OK, AbortRetryIgnore };
enum class MsgBoxIcon { None, Critical, Question, Exclamation, Information };
enum class MsgBoxResult { OK = 1, Abort = 3, Retry = 4, Ignore = 5 };

// The application's mouse pointer (VB's values).
enum class MousePointer : int16_t { Default = 0, Arrow = 1, Hourglass = 11 };

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual MsgBoxResult MessageBox(const std::string& text, MsgBoxButtons buttons, MsgBoxIcon icon,
                                  const std::string& title) = 0;
  // Modal display; each returns when the window is hidden or unloaded.
  virtual void ShowModal(FrmMsgBox& window) = 0;
  virtual void ShowModal(OrigenFilas& window) = 0;
  virtual void ShowModal(OutSQL& window) = 0;
  virtual MousePointer Pointer() const = 0;
  virtual void Pointer(MousePointer p) = 0;
};

// The session's dialogs, or the headless default.
Dialogs& CurrentDialogs();
std::shared_ptr<Dialogs> HeadlessDialogs();

}  // namespace lum
