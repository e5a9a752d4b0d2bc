#pragma once
// lum::Collection<T>: VB's keyed collection. Ordered, addressed by 1-based position or by a text
// key compared without regard to letter case (full Unicode). A missing key fails with 5, a position
// out of range with 9, adding an existing key with 457. Lookups by key take constant time.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/base/Variant.h"

namespace lum {

template <class T>
class Collection {
 public:
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }

  // Adds at the end (or before the 1-based position `before`); an empty key adds without a key.
  T& Add(T item, std::string_view key = {}, int32_t before = 0) {
    std::string folded;
    if (!key.empty()) {
      folded = FoldCase(key);
      if (index_.count(folded)) Raise(err::KeyExists);
    }
    size_t at = items_.size();
    if (before != 0) {
      CheckPosition(before);
      at = static_cast<size_t>(before - 1);
    }
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(at), folded);
    if (at + 1 != items_.size()) Reindex(at + 1);
    if (!folded.empty()) index_.emplace(std::move(folded), at);
    return items_[at];
  }

  T& Item(int32_t position) {
    CheckPosition(position);
    return items_[static_cast<size_t>(position - 1)];
  }
  const T& Item(int32_t position) const {
    CheckPosition(position);
    return items_[static_cast<size_t>(position - 1)];
  }
  T& Item(std::string_view key) { return items_[IndexOf(key)]; }
  const T& Item(std::string_view key) const { return items_[IndexOf(key)]; }
  // A number picks by position, anything else by its text as the key.
  T& Item(const Variant& index) {
    return index.IsNumeric() ? Item(ToInt32(index)) : Item(std::string_view(ToText(index)));
  }

  bool Exists(std::string_view key) const { return index_.count(FoldCase(key)) != 0; }
  // 1-based position of the key, 0 when absent.
  int32_t PositionOf(std::string_view key) const {
    auto it = index_.find(FoldCase(key));
    return it == index_.end() ? 0 : static_cast<int32_t>(it->second + 1);
  }

  void Remove(int32_t position) {
    CheckPosition(position);
    EraseAt(static_cast<size_t>(position - 1));
  }
  void Remove(std::string_view key) { EraseAt(IndexOf(key)); }
  void Remove(const Variant& index) {
    if (index.IsNumeric())
      Remove(ToInt32(index));
    else
      Remove(std::string_view(ToText(index)));
  }
  void Clear() {
    items_.clear();
    keys_.clear();
    index_.clear();
  }

  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }

 private:
  void CheckPosition(int32_t position) const {
    if (position < 1 || position > Count()) Raise(err::SubscriptOutOfRange);
  }
  size_t IndexOf(std::string_view key) const {
    auto it = index_.find(FoldCase(key));
    if (it == index_.end()) Raise(err::InvalidArgument);
    return it->second;
  }
  void EraseAt(size_t at) {
    if (!keys_[at].empty()) index_.erase(keys_[at]);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
    keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(at));
    Reindex(at);
  }
  void Reindex(size_t from) {
    for (size_t i = from; i < keys_.size(); ++i)
      if (!keys_[i].empty()) index_[keys_[i]] = i;
  }

  std::vector<T> items_;
  std::vector<std::string> keys_;  // folded key per item ("" = none)
  std::unordered_map<std::string, size_t> index_;
};

}  // namespace lum
