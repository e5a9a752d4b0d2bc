#pragma once
// TablasPrmt: the parameter tables of a section, keyed by table name (letter case ignored).
// Add registers a table once: a later Add of the same name returns the first entry unchanged.
// Item and ExisteItem never fail; Remove of a missing entry fails to the caller (5 or 9).
#include <cstdint>
#include <memory>
#include <string>

#include "lumapp/base/Collection.h"
#include "lumapp/base/Object.h"
#include "lumapp/base/Variant.h"
#include "lumapp/fields/TablaPrmt.h"

namespace lum {

class LUM_API TablasPrmt : public Object {
 public:
  TablaPrmtPtr Add(const std::string& Key, const std::string& CmpLlave,
                   const std::string& SEP = "'");
  // By 1-based position or by key; nullptr when there is none.
  TablaPrmtPtr Item(const Variant& IndexKey) const;
  // True and ITM = the entry when it exists; otherwise false and ITM unchanged.
  bool ExisteItem(const Variant& IndexKey, TablaPrmtPtr& ITM) const;
  bool ExisteItem(const Variant& IndexKey) const;
  int32_t Count() const { return items_.Count(); }
  void Remove(const Variant& vntIndexKey) { items_.Remove(vntIndexKey); }

  // Enumeration in insertion order.
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  Collection<TablaPrmtPtr> items_;
};

using TablasPrmtPtr = std::shared_ptr<TablasPrmt>;

}  // namespace lum
