#pragma once
// OutSQL: the model of the SQL viewer, a window that shows a text (usually an SQL statement) in a
// multi-line box so that it can be read or copied. Places and sizes are in twips.
//
// Load() remembers the application's mouse pointer and shows the arrow while the viewer is open;
// ClickOK(0) or Close() unload it, which puts the remembered pointer back. What the user types
// into the box changes TxtSQL only, never Sentencia.
#include <cstdint>
#include <string>

#include "lumapp/base/Export.h"

namespace lum {

class LUM_API OutSQL {
 public:
  static constexpr int32_t kWindowWidth = 7350, kWindowHeight = 4080;
  static constexpr int32_t kTextLeft = 120, kTextTop = 120, kTextWidth = 7095, kTextHeight = 3015;
  static constexpr int32_t kFrameLeft = 0, kFrameTop = 3240, kFrameWidth = 7335, kFrameHeight = 885;
  static constexpr int32_t kShapeLeft = 120, kShapeTop = 0, kShapeWidth = 7095, kShapeHeight = 735;
  static constexpr int32_t kButtonLeft = 4800, kButtonTop = 120, kButtonWidth = 2175,
                           kButtonHeight = 495;
  static constexpr uint32_t kShapeFill = 0x00800000;  // navy, as a BGR colour
  static constexpr const char* kCaption = "Cadena SQL";
  static constexpr const char* kButtonCaption = "Aceptar";

  std::string Sentencia;
  bool Descargado = false;
  int16_t PunteroMouse = 0;
  std::string TxtSQL;  // the text box; the user may edit it, nothing reads it back

  void Load();
  void ClickOK(int index = 0);  // the button with index 0 unloads the window
  void Close();                 // closed by any way: unloads
  void Unload();

  bool Loaded() const { return loaded_; }
  const char* Caption() const { return kCaption; }

 private:
  bool loaded_ = false;
};

}  // namespace lum
