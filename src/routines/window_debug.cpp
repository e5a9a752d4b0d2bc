/*
 * Negates the session's ModoDepuracion flag, read again on each call.
 */
#include "routines/window_debug.h"

#include "lumapp/contracts/companions/cGlobales.h"
#include "lumapp/state/SessionState.h"

namespace lum::detail {

bool WindowsTrap() { return !Session().Globales().ModoDepuracion; }

}  // namespace lum::detail
