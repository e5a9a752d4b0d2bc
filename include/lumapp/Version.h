#pragma once
// The version of LumApp362 these headers belong to. The build checks that it is the project's
// version; lum::LibraryVersion() tells which version the loaded library is.
#include "lumapp/base/Export.h"

#define LUMAPP362_VERSION_MAJOR 3
#define LUMAPP362_VERSION_MINOR 0
#define LUMAPP362_VERSION_PATCH 0
#define LUMAPP362_VERSION "3.0.0"

namespace lum {

// "major.minor.patch" of the library the program runs with (LUMAPP362_VERSION when the headers
// and the library match).
LUM_API const char* LibraryVersion();

}  // namespace lum
