/*
 * Creates a view holding Key and files it in items_ under sKey.
 */
#include "lumapp/fields/VistasDef.h"

namespace lum {

VistaDefPtr VistasDef::Add(const std::string& Key, const std::string& sKey) {
  VistaDefPtr view(new VistaDef());
  view->Key = Key;
  return items_.Add(std::move(view), sKey);
}

}  // namespace lum
