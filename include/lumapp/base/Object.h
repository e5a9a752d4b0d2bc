#pragma once
// Common base of every object that a Variant can hold by reference.
#include <memory>

namespace lum {

class Object {
 public:
  virtual ~Object() = default;
};

using ObjectPtr = std::shared_ptr<Object>;

}  // namespace lum
