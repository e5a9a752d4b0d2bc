#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include "lumapp/routines/FrmMsgBox.h"
#include "lumapp/routines/OrigenFilas.h"
#include "lumapp/routines/OutSQL.h"
#include "lumapp/state/SessionState.h"

namespace lum::test {

ScriptedDialogs::~ScriptedDialogs() {
  if (!allowUnused_ && Pending() > 0) {
    ADD_FAILURE() << "ScriptedDialogs: " << answers_.size() << " message box answer(s), "
                  << msgScripts_.size() << " message window script(s), " << pickScripts_.size()
                  << " pick list script(s) and " << sqlScripts_.size()
                  << " SQL viewer script(s) were never used";
  }
}

size_t ScriptedDialogs::Pending() const {
  return answers_.size() + msgScripts_.size() + pickScripts_.size() + sqlScripts_.size();
}

ScriptedDialogs& ScriptedDialogs::Answer(MsgBoxResult result) {
  answers_.push_back(result);
  return *this;
}

ScriptedDialogs& ScriptedDialogs::OnMsgWindow(std::function<void(FrmMsgBox&)> script) {
  msgScripts_.push_back(std::move(script));
  return *this;
}

ScriptedDialogs& ScriptedDialogs::PressButton(int index) {
  return OnMsgWindow([index](FrmMsgBox& w) { w.ClickButton(index); });
}

ScriptedDialogs& ScriptedDialogs::PressEnter() {
  return OnMsgWindow([](FrmMsgBox& w) { w.PressEnter(); });
}

ScriptedDialogs& ScriptedDialogs::PressEscape() {
  return OnMsgWindow([](FrmMsgBox& w) { w.PressEscape(); });
}

ScriptedDialogs& ScriptedDialogs::CloseMsgWindow() {
  return OnMsgWindow([](FrmMsgBox& w) { w.Close(); });
}

ScriptedDialogs& ScriptedDialogs::OnPickList(std::function<void(OrigenFilas&)> script) {
  pickScripts_.push_back(std::move(script));
  return *this;
}

ScriptedDialogs& ScriptedDialogs::OnSqlViewer(std::function<void(OutSQL&)> script) {
  sqlScripts_.push_back(std::move(script));
  return *this;
}

ScriptedDialogs& ScriptedDialogs::CloseSqlViewer() {
  return OnSqlViewer([](OutSQL& w) { w.ClickOK(0); });
}

MsgBoxResult ScriptedDialogs::MessageBox(const std::string& text, MsgBoxButtons buttons,
                                         MsgBoxIcon icon, const std::string& title) {
  MsgBoxResult answer = buttons == MsgBoxButtons::OK ? MsgBoxResult::OK : MsgBoxResult::Abort;
  if (answers_.empty()) {
    ADD_FAILURE() << "unexpected message box [" << title << "] " << text;
  } else {
    answer = answers_.front();
    answers_.pop_front();
  }
  messageBoxes.push_back({text, title, buttons, icon, answer});
  return answer;
}

void ScriptedDialogs::ShowModal(FrmMsgBox& window) {
  window.Activate();
  MsgWindowCall call;
  call.caption = window.Caption();
  call.message = window.LabelCaption();
  for (int i = 0; i < window.ButtonCount(); ++i) {
    call.captions.push_back(window.ButtonCaption(i));
    call.lefts.push_back(window.ButtonLeft(i));
    call.widths.push_back(window.ButtonWidth(i));
  }
  call.frameWidth = window.FrameWidth();
  call.shapeWidth = window.ShapeWidth();
  call.labelWidth = window.LabelWidth();
  call.windowWidth = window.WindowWidth();
  call.defaultButton = window.DefaultButton();
  call.cancelButton = window.CancelButton();
  call.logoEnabled = window.LogoEnabled();
  call.sql = window.Sen_SQL;
  call.helpContext = window.HelpContextID;
  // A script may show further windows (the logo opens the SQL viewer): keep an index, not a
  // reference into the vector.
  const size_t at = msgWindows.size();
  msgWindows.push_back(std::move(call));

  if (msgScripts_.empty()) {
    ADD_FAILURE() << "unexpected message window [" << window.Caption() << "] "
                  << window.LabelCaption();
    window.Close();
  } else {
    auto script = std::move(msgScripts_.front());
    msgScripts_.pop_front();
    script(window);
    if (window.Loaded() && !window.Hidden()) {
      ADD_FAILURE() << "the script left the message window [" << window.Caption() << "] open";
      window.Close();
    }
  }
  msgWindows[at].pressed = window.Descargado ? -1 : window.IdxBoton;
}

void ScriptedDialogs::ShowModal(OrigenFilas& window) {
  ++pickLists;
  if (pickScripts_.empty()) {
    ADD_FAILURE() << "unexpected pick list";
    return;  // untouched: nothing picked
  }
  auto script = std::move(pickScripts_.front());
  pickScripts_.pop_front();
  window.Activate();
  if (!window.Visible()) return;  // a window whose set-up failed closes as it becomes active
  script(window);
  if (window.Visible()) {
    ADD_FAILURE() << "the script left the pick list [" << window.Caption() << "] open";
    window.Unload();
  }
}

void ScriptedDialogs::ShowModal(OutSQL& window) {
  sqlViewers.push_back({window.TxtSQL, pointer_});
  if (sqlScripts_.empty()) {
    ADD_FAILURE() << "unexpected SQL viewer: " << window.TxtSQL;
    window.Close();
    return;
  }
  auto script = std::move(sqlScripts_.front());
  sqlScripts_.pop_front();
  script(window);
  if (window.Loaded()) {
    ADD_FAILURE() << "the script left the SQL viewer open";
    window.Close();
  }
}

void ScriptedDialogs::Pointer(MousePointer p) {
  pointer_ = p;
  pointerChanges.push_back(p);
}

UseDialogs::UseDialogs(std::shared_ptr<Dialogs> dialogs) : previous_(Session().Dialogs) {
  Session().Dialogs = std::move(dialogs);
}

UseDialogs::~UseDialogs() { Session().Dialogs = std::move(previous_); }

}  // namespace lum::test
