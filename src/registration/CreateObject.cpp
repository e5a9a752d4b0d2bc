#include "lumapp/registration/CreateObject.h"

#include <memory>
#include <string>

#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/fields/TablasPrmt.h"
#include "lumapp/fields/VistasDef.h"
#include "lumapp/fields/cCampo.h"
#include "lumapp/fields/cCampos.h"
#include "lumapp/routines/LumRutinas.h"
#include "lumapp/routines/LumTipos.h"
#include "lumapp/session/cAplicacion.h"

namespace lum {
namespace {

template <class T>
ObjectPtr Make() {
  return std::make_shared<T>();
}

struct Creatable {
  const char* name;
  ObjectPtr (*create)();
};

// The creatable classes: one line per class.
// clang-format off
constexpr Creatable kCreatable[] = {
    {"LumApp362.cAplicacion", Make<cAplicacion>},
    {"LumApp362.cCampos", Make<cCampos>},
    {"LumApp362.cCampo", Make<cCampo>},
    {"LumApp362.LumRutinas", Make<LumRutinas>},
    {"LumApp362.LumTipos", Make<LumTipos>},
    {"LumApp362.VistasDef", Make<VistasDef>},
    {"LumApp362.TablasPrmt", Make<TablasPrmt>},
};
// clang-format on

}  // namespace

ObjectPtr CreateObject(std::string_view name) {
  for (const Creatable& c : kCreatable)
    if (EqualsNoCase(name, c.name)) return c.create();
  Raise(err::CannotCreateObject,
        "ActiveX component can't create object: \"" + std::string(name) + "\"");
}

}  // namespace lum
