#pragma once
// VistasDef: the view definitions of a form. A view's Key member and its collection key are
// separate: Add sets the member from Key and files the view under sKey (by position only when
// sKey is empty). Item and Remove of a missing view, and Add with a repeated sKey, fail to the
// caller with the collection's numbers (5, 9, 457).
#include <cstdint>
#include <memory>
#include <string>

#include "lumapp/base/Collection.h"
#include "lumapp/base/Object.h"
#include "lumapp/base/Variant.h"
#include "lumapp/fields/VistaDef.h"

namespace lum {

class LUM_API VistasDef : public Object {
 public:
  VistaDefPtr Add(const std::string& Key, const std::string& sKey = "");
  VistaDefPtr Item(const Variant& vntIndexKey) { return items_.Item(vntIndexKey); }
  int32_t Count() const { return items_.Count(); }
  void Remove(const Variant& vntIndexKey) { items_.Remove(vntIndexKey); }

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  Collection<VistaDefPtr> items_;
};

using VistasDefPtr = std::shared_ptr<VistasDef>;

}  // namespace lum
