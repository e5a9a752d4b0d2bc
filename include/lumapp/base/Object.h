#pragma once
// Common base of every object that a Variant can hold by reference.
#include <memory>

#include "lumapp/base/Export.h"

namespace lum {

class LUM_API Object {
 public:
  virtual ~Object() = default;
};

using ObjectPtr = std::shared_ptr<Object>;

}  // namespace lum
