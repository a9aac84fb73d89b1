#pragma once

#include <cstddef>
#include <iterator>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/RunReset.h"

// The records of one table: looked up by key, walked in table order. A record put under a key that
// is already there replaces the old one in its place. Records stay at one address until the map is
// cleared, so callers may keep pointers to them for the run; the map empties itself when the run ends.
template <typename K, typename V>
class RefMap {
 public:
  using Entry = std::pair<K, std::unique_ptr<V>>;

  const V* Find(const K& key) const {
    auto found = index_.find(key);
    return found == index_.end() ? nullptr : entries_[found->second].second.get();
  }
  bool Contains(const K& key) const { return index_.contains(key); }

  void Put(K key, std::unique_ptr<V> value) {
    RegisterResetOnce();
    if (auto found = index_.find(key); found != index_.end()) {
      entries_[found->second].second = std::move(value);
      return;
    }
    index_.emplace(key, entries_.size());
    entries_.emplace_back(std::move(key), std::move(value));
  }

  void Clear() {
    entries_.clear();
    index_.clear();
  }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  // Key and record pairs in table order.
  auto begin() const { return entries_.cbegin(); }
  auto end() const { return entries_.cend(); }
  // The records alone, in table order.
  class ValueView {
   public:
    class Iterator {
     public:
      using iterator_category = std::forward_iterator_tag;
      using value_type = V;
      using difference_type = std::ptrdiff_t;
      using pointer = const V*;
      using reference = const V&;

      Iterator() = default;
      explicit Iterator(typename std::vector<Entry>::const_iterator at) : at_(at) {}
      const V& operator*() const { return *at_->second; }
      const V* operator->() const { return at_->second.get(); }
      Iterator& operator++() {
        ++at_;
        return *this;
      }
      Iterator operator++(int) {
        Iterator before = *this;
        ++at_;
        return before;
      }
      bool operator==(const Iterator&) const = default;

     private:
      typename std::vector<Entry>::const_iterator at_;
    };

    explicit ValueView(const std::vector<Entry>& entries) : entries_(&entries) {}
    Iterator begin() const { return Iterator(entries_->cbegin()); }
    Iterator end() const { return Iterator(entries_->cend()); }
    std::size_t size() const { return entries_->size(); }
    bool empty() const { return entries_->empty(); }

   private:
    const std::vector<Entry>* entries_;
  };
  ValueView Values() const { return ValueView(entries_); }

 private:
  void RegisterResetOnce() {
    if (resetRegistered_) return;
    resetRegistered_ = true;
    engine::RunReset::Register([this] {
      Clear();
      resetRegistered_ = false;
    });
  }

  std::vector<Entry> entries_;
  std::map<K, std::size_t> index_;
  bool resetRegistered_ = false;
};
