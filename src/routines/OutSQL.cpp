/*
 * Saves the mouse pointer at load, shows the default one and puts the saved one back at unload.
 * Both ClickOK(0) and Close go through Unload, which loaded_ limits to one run per Load.
 */
#include "lumapp/routines/OutSQL.h"

#include "lumapp/routines/Dialogs.h"
#include "lumapp/routines/Trap.h"
#include "routines/window_debug.h"

namespace lum {

void OutSQL::Load() {
  Dialogs& dialogs = CurrentDialogs();
  Trap trap = Trap::Silent(detail::WindowsTrap());
  // Must run before the next line replaces the pointer.
  trap([&] { PunteroMouse = static_cast<int16_t>(dialogs.Pointer()); });
  trap([&] { dialogs.Pointer(MousePointer::Default); });
  Descargado = false;
  TxtSQL = Sentencia;
  loaded_ = true;
}

void OutSQL::ClickOK(int index) {
  if (index == 0) Unload();
}

void OutSQL::Close() { Unload(); }

void OutSQL::Unload() {
  if (!loaded_) return;
  loaded_ = false;
  Trap::Silent(detail::WindowsTrap())(
      [&] { CurrentDialogs().Pointer(static_cast<MousePointer>(PunteroMouse)); });
  Descargado = true;
}

}  // namespace lum
