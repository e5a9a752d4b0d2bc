#pragma once
// lum::Dialogs: the port through which the library shows its windows and the system message box.
// The session state holds the current one (Session().Dialogs); CurrentDialogs() answers the
// headless default when none is set: it writes the message to standard error and answers as if
// the window had been closed (Escape / Abort / not picked), so a program without a screen never
// hangs.
//
// Modal display: the caller loads the window model before ShowModal (so a window that cannot be
// set up fails before anything is shown); an implementation calls the model's Activate() each time
// the window becomes active, forwards keys and clicks to it, and returns once the model is hidden
// or unloaded (Descargado). A message box with an empty title shows ApplicationTitle().
#include <cstdint>
#include <memory>
#include <string>

#include "lumapp/base/Export.h"

namespace lum {

class FrmMsgBox;
class OrigenFilas;
class OutSQL;

enum class MsgBoxButtons { OK, AbortRetryIgnore };
enum class MsgBoxIcon { None, Critical, Question, Exclamation, Information };
enum class MsgBoxResult { OK = 1, Abort = 3, Retry = 4, Ignore = 5 };

// The application's mouse pointer (VB's values).
enum class MousePointer : int16_t { Default = 0, Arrow = 1, Hourglass = 11 };

class LUM_API Dialogs {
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

// The library's application title: the caption of a message box without a title, and the button of
// a message window whose option list is empty.
inline constexpr const char* ApplicationTitle() { return "LumApp362"; }

// The session's dialogs, or the headless default.
LUM_API Dialogs& CurrentDialogs();
LUM_API std::shared_ptr<Dialogs> HeadlessDialogs();

}  // namespace lum
