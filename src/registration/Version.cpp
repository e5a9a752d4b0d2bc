#include "lumapp/Version.h"

namespace lum {

const char* LibraryVersion() { return LUMAPP362_VERSION; }

}  // namespace lum
