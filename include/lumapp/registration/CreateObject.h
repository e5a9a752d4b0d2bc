#pragma once
// Objects created by name, as a host that knows a class only by its name creates them:
// lum::CreateObject("LumApp362.cCampos"). The name is compared without regard to letter case; a
// name that is not one of the library's creatable classes fails with 429.
#include <string_view>

#include "lumapp/base/Export.h"
#include "lumapp/base/Object.h"

namespace lum {

LUM_API ObjectPtr CreateObject(std::string_view name);

}  // namespace lum
