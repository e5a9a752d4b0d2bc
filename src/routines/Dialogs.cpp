#include "lumapp/routines/Dialogs.h"

#include <iostream>

#include "lumapp/routines/FrmMsgBox.h"
#include "lumapp/routines/OutSQL.h"
#include "lumapp/state/SessionState.h"

namespace lum {

namespace {

// Without a screen: every window is written to standard error and answered as if the user had
// closed it, so that nothing waits for input that can never come.
class HeadlessDialogsImpl : public Dialogs {
 public:
  MsgBoxResult MessageBox(const std::string& text, MsgBoxButtons buttons, MsgBoxIcon,
                          const std::string& title) override {
    std::cerr << "[" << (title.empty() ? ApplicationTitle() : title) << "] " << text << '\n';
    return buttons == MsgBoxButtons::OK ? MsgBoxResult::OK : MsgBoxResult::Abort;
  }

  void ShowModal(FrmMsgBox& window) override {
    std::cerr << "[" << window.Caption() << "] " << window.LabelCaption() << " (";
    for (int i = 0; i < window.ButtonCount(); ++i) {
      std::cerr << (i ? "|" : "") << window.ButtonCaption(i);
    }
    std::cerr << ")\n";
    window.Activate();
    window.Close();
  }

  void ShowModal(OrigenFilas&) override {
    // Left untouched, the pick list reports that nothing was picked.
    std::cerr << "[" << ApplicationTitle() << "] pick list not shown: no screen\n";
  }

  void ShowModal(OutSQL& window) override {
    std::cerr << "[" << window.Caption() << "] " << window.TxtSQL << '\n';
    window.Close();
  }

  MousePointer Pointer() const override { return pointer_; }
  void Pointer(MousePointer p) override { pointer_ = p; }

 private:
  MousePointer pointer_ = MousePointer::Default;
};

}  // namespace

std::shared_ptr<Dialogs> HeadlessDialogs() {
  thread_local std::shared_ptr<Dialogs> headless = std::make_shared<HeadlessDialogsImpl>();
  return headless;
}

Dialogs& CurrentDialogs() {
  if (const auto& current = Session().Dialogs) return *current;
  return *HeadlessDialogs();  // kept alive by its thread_local holder
}

}  // namespace lum
