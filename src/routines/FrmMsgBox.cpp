#include "lumapp/routines/FrmMsgBox.h"

#include <algorithm>

#include "lumapp/base/Failure.h"
#include "lumapp/routines/Dialogs.h"
#include "lumapp/routines/LumRutinas.h"
#include "lumapp/routines/Trap.h"
#include "routines/window_debug.h"

namespace lum {

std::vector<std::string> FrmMsgBox::SplitOptions(const std::string& list) {
  const std::string text = list.empty() ? std::string(ApplicationTitle()) : list;
  const char delimiter = list.empty() ? ',' : ';';
  std::vector<std::string> pieces;
  size_t start = 0;
  while (static_cast<int>(pieces.size()) < kMaxOptions - 1) {
    size_t at = text.find(delimiter, start);
    if (at == std::string::npos) break;
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  pieces.push_back(text.substr(start));  // the last piece keeps the rest, delimiters included
  return pieces;
}

void FrmMsgBox::Load() {
  Descargado = false;
  loaded_ = false;
  hidden_ = false;
  opciones_ = SplitOptions(MsgBotones);
  logoEnabled_ = !Sen_SQL.empty();
  caption_ = TituloDlg;
  label_ = MensajeDlg;

  size_t made = 0;
  while (made < opciones_.size() && !opciones_[made].empty()) ++made;
  if (made == 0) Raise(err::ControlArrayElement, "Control array element '-1' doesn't exist");
  if (AncBoton < 0) Raise(err::InvalidPropertyValue);

  buttons_.resize(1);  // button 0 is the design element; the others are created here
  for (size_t i = 0; i < made; ++i) {
    if (i > 0) {
      const Button& before = buttons_[i - 1];
      buttons_.push_back({{}, before.left + before.width + kButtonGap, 0});
    }
    buttons_[i].width = AncBoton;
    buttons_[i].caption = opciones_[i];
  }
  const Button& last = buttons_.back();
  frameWidth_ = last.left + last.width + kFrameMargin;
  shapeWidth_ = frameWidth_;
  // A row narrower than the logo would give the label a negative width, which no window can take.
  labelWidth_ = std::max(frameWidth_ - kLogoWidth, int32_t{0});
  windowWidth_ = frameWidth_ + kWindowMargin;
  default_ = cancel_ = focus_ = -1;
  loaded_ = true;
}

void FrmMsgBox::Activate() {
  if (!loaded_) return;
  Trap trap = Trap::Silent(detail::WindowsTrap());
  trap([&] {
    default_ = IdxDefault < buttons_.size() ? IdxDefault : -1;
    if (default_ >= 0) focus_ = default_;
  });
  trap([&] { cancel_ = idxCancel < buttons_.size() ? idxCancel : -1; });
}

const FrmMsgBox::Button& FrmMsgBox::At(int index) const {
  if (index < 0 || index >= static_cast<int>(buttons_.size())) {
    Raise(err::ControlArrayElement,
          "Control array element '" + std::to_string(index) + "' doesn't exist");
  }
  return buttons_[static_cast<size_t>(index)];
}

const std::string& FrmMsgBox::ButtonCaption(int index) const { return At(index).caption; }
int32_t FrmMsgBox::ButtonLeft(int index) const { return At(index).left; }
int32_t FrmMsgBox::ButtonWidth(int index) const { return At(index).width; }

void FrmMsgBox::ClickButton(int index) {
  if (!loaded_ || hidden_) return;
  At(index);
  IdxBoton = static_cast<uint8_t>(index);
  hidden_ = true;  // hiding ends the modal display; the caller reads IdxBoton
}

void FrmMsgBox::PressEnter() {
  const int target = focus_ >= 0 ? focus_ : default_;
  if (target >= 0) ClickButton(target);
}

void FrmMsgBox::PressEscape() {
  if (cancel_ >= 0) ClickButton(cancel_);
}

void FrmMsgBox::FocusButton(int index) {
  if (!loaded_) return;
  At(index);
  focus_ = index;
}

void FrmMsgBox::ClickLogo() {
  if (!loaded_ || hidden_ || !logoEnabled_) return;
  Trap::Silent(detail::WindowsTrap())([&] { LumRutinas().VerSQL(Sen_SQL); });
  Activate();  // the message window is active again once the viewer has closed
}

void FrmMsgBox::Close() { Unload(); }

void FrmMsgBox::Unload() {
  loaded_ = false;
  Descargado = true;
}

}  // namespace lum
