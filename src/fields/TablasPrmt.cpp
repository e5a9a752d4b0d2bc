#include "lumapp/fields/TablasPrmt.h"

#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"

namespace lum {

TablaPrmtPtr TablasPrmt::Add(const std::string& Key, const std::string& CmpLlave,
                             const std::string& SEP) {
  if (Key.empty()) {
    // Key fields without a table share one entry, filed without a key (by position only).
    for (const TablaPrmtPtr& e : items_)
      if (e->Key.empty()) return e;
  } else if (const int32_t at = items_.PositionOf(Key); at != 0) {
    return items_.Item(at);
  }
  TablaPrmtPtr entry(new TablaPrmt());
  entry->Key = Key;
  entry->CampoLlave = CmpLlave;
  entry->SepLlave = SEP;
  return items_.Add(std::move(entry), Key);
}

TablaPrmtPtr TablasPrmt::Item(const Variant& IndexKey) const {
  try {
    if (IndexKey.IsNumeric()) {
      const int32_t position = ToInt32(IndexKey);
      if (position < 1 || position > items_.Count()) return nullptr;
      return items_.Item(position);
    }
    const std::string key = ToText(IndexKey);
    const int32_t at = items_.PositionOf(key);
    return at == 0 ? nullptr : items_.Item(at);
  } catch (const Failure&) {
    return nullptr;  // a key that has no text form (Null, an object) finds nothing
  }
}

bool TablasPrmt::ExisteItem(const Variant& IndexKey, TablaPrmtPtr& ITM) const {
  TablaPrmtPtr found = Item(IndexKey);
  if (!found) return false;
  ITM = std::move(found);
  return true;
}

bool TablasPrmt::ExisteItem(const Variant& IndexKey) const { return Item(IndexKey) != nullptr; }

}  // namespace lum
