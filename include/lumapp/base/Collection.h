#pragma once
// lum::Collection<T>: VB's keyed collection. Ordered, addressed by 1-based position or by a text
// key compared without regard to letter case (full Unicode). A missing key fails with 5, a position
// out of range with 9, adding an existing key with 457. Lookups by key take constant time.
//
// Each key maps to a slot number; an item's position is its slot less the slot of the first item.
// Adding or removing at either end moves no other item and renumbers no key; in the middle, the
// shorter side of the sequence is moved and renumbered.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/base/Variant.h"

namespace lum {

template <class T>
class Collection {
 public:
  using iterator = typename std::deque<T>::iterator;
  using const_iterator = typename std::deque<T>::const_iterator;

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }

  // Adds at the end (or before the 1-based position `before`); an empty key adds without a key.
  T& Add(T item, std::string_view key = {}, int32_t before = 0) {
    size_t at = items_.size();
    if (before != 0) {
      CheckPosition(before);
      at = static_cast<size_t>(before - 1);
    }
    Entry* entry = nullptr;
    if (!key.empty()) {
      auto [it, added] = index_.try_emplace(FoldCase(key), 0);
      if (!added) Raise(err::KeyExists);
      entry = &*it;
    }
    const size_t n = items_.size();
    try {
      if (at == n) {
        items_.push_back(std::move(item));
        entries_.push_back(entry);
      } else if (at == 0) {
        items_.push_front(std::move(item));
        entries_.push_front(entry);
        --first_;
      } else if (at < n - at) {
        // The items before `at` move one place towards the front.
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
        entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), entry);
        --first_;
        Renumber(0, at, -1);
      } else {
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
        entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), entry);
        Renumber(at + 1, n + 1, +1);
      }
    } catch (...) {
      if (entry) index_.erase(entry->first);
      throw;
    }
    if (entry) entry->second = first_ + static_cast<int64_t>(at);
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
    return it == index_.end() ? 0 : static_cast<int32_t>(it->second - first_ + 1);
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
    entries_.clear();
    index_.clear();
    first_ = 0;
  }

  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }

 private:
  using Index = std::unordered_map<std::string, int64_t>;  // folded key -> slot
  using Entry = typename Index::value_type;                // stable: the map keeps its nodes

  void CheckPosition(int32_t position) const {
    if (position < 1 || position > Count()) Raise(err::SubscriptOutOfRange);
  }
  size_t IndexOf(std::string_view key) const {
    auto it = index_.find(FoldCase(key));
    if (it == index_.end()) Raise(err::InvalidArgument);
    return static_cast<size_t>(it->second - first_);
  }
  void EraseAt(size_t at) {
    if (Entry* e = entries_[at]) index_.erase(e->first);
    const size_t n = items_.size();
    if (at + 1 == n) {
      items_.pop_back();
      entries_.pop_back();
    } else if (at == 0) {
      items_.pop_front();
      entries_.pop_front();
      ++first_;
    } else if (at < n - 1 - at) {
      // The items before `at` move one place towards the back.
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
      entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
      ++first_;
      Renumber(0, at, +1);
    } else {
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
      entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
      Renumber(at, n - 1, -1);
    }
    if (items_.empty()) first_ = 0;
  }
  void Renumber(size_t from, size_t to, int64_t by) {
    for (size_t i = from; i < to; ++i)
      if (Entry* e = entries_[i]) e->second += by;
  }

  std::deque<T> items_;
  std::deque<Entry*> entries_;  // per item: its key's entry, or none
  Index index_;
  int64_t first_ = 0;  // the slot of the first item
};

}  // namespace lum
