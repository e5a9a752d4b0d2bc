#pragma once
// ScriptedDialogs: a lum::Dialogs for tests. It answers message boxes from a queue and drives each
// window shown modally with the next queued script, a callback that presses keys and clicks
// buttons on the window's model as a user would. It records everything shown.
//
//   auto dialogs = std::make_shared<lum::test::ScriptedDialogs>();
//   lum::test::UseDialogs use(dialogs);            // the session's dialogs while `use` lives
//   dialogs->Answer(lum::MsgBoxResult::Retry);     // the next message box
//   dialogs->PressButton(1);                       // the next message window
//   dialogs->OnPickList([](lum::OrigenFilas& w) { ... });
//
// A window or message box with nothing queued for it is a test failure (it is then answered as
// the headless dialogs would: closed, Abort, not picked); so is a script that leaves its window
// open, and so, when the object is destroyed, is anything queued and never used.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lumapp/routines/Dialogs.h"

namespace lum {
class FrmMsgBox;
class OrigenFilas;
class OutSQL;
}  // namespace lum

namespace lum::test {

class ScriptedDialogs : public Dialogs {
 public:
  struct MessageBoxCall {
    std::string text;
    std::string title;
    MsgBoxButtons buttons;
    MsgBoxIcon icon;
    MsgBoxResult answer;
  };
  // The message window as it stood when it was shown (after activation), and how it ended.
  struct MsgWindowCall {
    std::string caption;
    std::string message;
    std::vector<std::string> captions;
    std::vector<int32_t> lefts;
    std::vector<int32_t> widths;
    int32_t frameWidth = 0, shapeWidth = 0, labelWidth = 0, windowWidth = 0;
    int defaultButton = -1, cancelButton = -1;
    bool logoEnabled = false;
    std::string sql;
    int32_t helpContext = 0;
    int pressed = -1;  // IdxBoton when a button hid the window; -1 when it was unloaded
  };
  struct SqlViewerCall {
    std::string text;      // what the box showed
    MousePointer pointer;  // the application's pointer while the viewer was open
  };

  ScriptedDialogs() = default;
  ~ScriptedDialogs() override;

  // --- what to answer, in order of display
  ScriptedDialogs& Answer(MsgBoxResult result);
  ScriptedDialogs& OnMsgWindow(std::function<void(FrmMsgBox&)> script);
  ScriptedDialogs& PressButton(int index);  // clicks button `index` of the next message window
  ScriptedDialogs& PressEnter();
  ScriptedDialogs& PressEscape();
  ScriptedDialogs& CloseMsgWindow();
  ScriptedDialogs& OnPickList(std::function<void(OrigenFilas&)> script);
  ScriptedDialogs& OnSqlViewer(std::function<void(OutSQL&)> script);
  ScriptedDialogs& CloseSqlViewer();
  // Queued answers and scripts may stay unused without a test failure.
  void AllowUnused() { allowUnused_ = true; }
  size_t Pending() const;

  // --- what was shown
  std::vector<MessageBoxCall> messageBoxes;
  std::vector<MsgWindowCall> msgWindows;
  std::vector<SqlViewerCall> sqlViewers;
  int pickLists = 0;
  std::vector<MousePointer> pointerChanges;

  // --- lum::Dialogs
  MsgBoxResult MessageBox(const std::string& text, MsgBoxButtons buttons, MsgBoxIcon icon,
                          const std::string& title) override;
  void ShowModal(FrmMsgBox& window) override;
  void ShowModal(OrigenFilas& window) override;
  void ShowModal(OutSQL& window) override;
  MousePointer Pointer() const override { return pointer_; }
  void Pointer(MousePointer p) override;

 private:
  std::deque<MsgBoxResult> answers_;
  std::deque<std::function<void(FrmMsgBox&)>> msgScripts_;
  std::deque<std::function<void(OrigenFilas&)>> pickScripts_;
  std::deque<std::function<void(OutSQL&)>> sqlScripts_;
  MousePointer pointer_ = MousePointer::Default;
  bool allowUnused_ = false;
};

// Makes `dialogs` the session's dialogs while this object lives; puts the previous ones back.
class UseDialogs {
 public:
  explicit UseDialogs(std::shared_ptr<Dialogs> dialogs);
  ~UseDialogs();
  UseDialogs(const UseDialogs&) = delete;
  UseDialogs& operator=(const UseDialogs&) = delete;

 private:
  std::shared_ptr<Dialogs> previous_;
};

}  // namespace lum::test
