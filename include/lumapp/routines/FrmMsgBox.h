#pragma once
// FrmMsgBox: the model of the message window (a title, a message and a row of caller-defined
// buttons). It holds all the state and behaviour; a window (or a test) draws it from the geometry
// below and forwards the user's keys and clicks to it. Places and sizes are in twips.
//
// Life of one display: set the public members, Load() (splits the option list and lays out the
// buttons; fails when the first option is empty), show, Activate() each time the window becomes
// active, then ClickButton/PressEnter/PressEscape hide it (IdxBoton says which button), or Close()
// unloads it (Descargado).
#include <cstdint>
#include <string>
#include <vector>

#include "lumapp/base/Failure.h"
#include "lumapp/base/Object.h"

namespace lum {

class LUM_API FrmMsgBox {
 public:
  // Design-time layout.
  static constexpr int32_t kWindowWidth = 6780, kWindowHeight = 2925;
  static constexpr int32_t kLogoLeft = 0, kLogoTop = 0, kLogoWidth = 1815, kLogoHeight = 1815;
  static constexpr int32_t kLabelLeft = 1920, kLabelTop = 120, kLabelWidth = 4695,
                           kLabelHeight = 1695;
  static constexpr int32_t kFrameLeft = 120, kFrameTop = 1800, kFrameWidth = 6495,
                           kFrameHeight = 1005;
  static constexpr int32_t kShapeLeft = 0, kShapeTop = 120, kShapeWidth = 6255, kShapeHeight = 855;
  static constexpr int32_t kButtonLeft = 120, kButtonTop = 240, kButtonWidth = 2175,
                           kButtonHeight = 615;
  static constexpr int32_t kButtonGap = 300;          // between one button and the next
  static constexpr int32_t kFrameMargin = 200;        // after the last button
  static constexpr int32_t kWindowMargin = 300;       // window width beyond the frame
  static constexpr uint32_t kShapeFill = 0x00800000;  // navy, as a BGR colour
  static constexpr int kMaxOptions = 7;
  static constexpr const char* kDesignCaption = "Aqui aparece el titulo";
  static constexpr const char* kDesignMessage = "Aqui aparece el mensaje...";
  static constexpr const char* kDesignButton = "Aceptar";
  static constexpr const char* kButtonFont = "MS Sans Serif";
  static constexpr double kButtonFontSize = 8.25;

  std::string TituloDlg;
  std::string MensajeDlg;
  std::string MsgBotones;
  uint8_t IdxDefault = 0;
  uint8_t idxCancel = 0;
  int16_t AncBoton = 1500;
  std::string Sen_SQL;
  uint8_t IdxBoton = 0;
  bool Descargado = false;
  int32_t HelpContextID = 0;  // 0: none
  ObjectPtr Owner;            // the owner window of the modal display, none when null

  // The option list cut at ";" into at most 7 pieces, untrimmed (the seventh keeps the rest).
  // Empty text: the application title cut at ",".
  static std::vector<std::string> SplitOptions(const std::string& list);

  // --- what the window does
  void Load();                  // set-up: split, enable the logo, captions, buttons, widths
  void Activate();              // Enter/Escape roles and the focus (failures skipped)
  void ClickButton(int index);  // IdxBoton = index, hide
  void PressEnter();            // the focused button, else the default one, if any
  void PressEscape();           // the cancel button, if any
  void FocusButton(int index);  // the user moves the focus (Tab)
  void ClickLogo();             // shows Sen_SQL in the SQL viewer, over this window
  void Close();                 // closed by any way other than a button: unloads
  void Unload();

  // --- state a window draws
  bool Loaded() const { return loaded_; }
  bool Hidden() const { return hidden_; }
  const std::string& Caption() const { return caption_; }
  const std::string& LabelCaption() const { return label_; }
  bool LogoEnabled() const { return logoEnabled_; }
  const std::vector<std::string>& Opciones() const { return opciones_; }
  uint8_t NumOpciones() const { return static_cast<uint8_t>(opciones_.size()); }
  int ButtonCount() const { return static_cast<int>(buttons_.size()); }
  const std::string& ButtonCaption(int index) const;
  int32_t ButtonLeft(int index) const;
  int32_t ButtonWidth(int index) const;
  int32_t ButtonTop() const { return kButtonTop; }
  int32_t ButtonHeight() const { return kButtonHeight; }
  int DefaultButton() const { return default_; }  // -1: none
  int CancelButton() const { return cancel_; }    // -1: none
  int FocusedButton() const { return focus_; }    // -1: none
  int32_t WindowWidth() const { return windowWidth_; }
  int32_t WindowHeight() const { return kWindowHeight; }
  int32_t FrameWidth() const { return frameWidth_; }
  int32_t ShapeWidth() const { return shapeWidth_; }
  int32_t LabelWidth() const { return labelWidth_; }

 private:
  struct Button {
    std::string caption;
    int32_t left;
    int32_t width;
  };
  const Button& At(int index) const;

  bool loaded_ = false;
  bool hidden_ = false;
  bool logoEnabled_ = false;
  std::string caption_ = kDesignCaption;
  std::string label_ = kDesignMessage;
  std::vector<std::string> opciones_;
  std::vector<Button> buttons_{{kDesignButton, kButtonLeft, kButtonWidth}};
  int default_ = -1;
  int cancel_ = -1;
  int focus_ = -1;
  int32_t windowWidth_ = kWindowWidth;
  int32_t frameWidth_ = kFrameWidth;
  int32_t shapeWidth_ = kShapeWidth;
  int32_t labelWidth_ = kLabelWidth;
};

}  // namespace lum
