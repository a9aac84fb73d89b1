#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// Callbacks without arguments that can be added and removed by the id Add returns.
// Invoking walks a copy, so a callback may add or remove others (or itself) safely.
class CallbackList {
 public:
  using Id = std::uint64_t;

  Id Add(std::function<void()> callback) {
    const Id id = nextId_++;
    entries_.push_back({id, std::move(callback)});
    return id;
  }
  void Remove(Id id) {
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
  }
  void Clear() { entries_.clear(); }
  bool Empty() const { return entries_.empty(); }
  void Invoke() const {
    const std::vector<Entry> copy = entries_;
    for (const Entry& e : copy) {
      if (e.callback) e.callback();
    }
  }

 private:
  struct Entry {
    Id id;
    std::function<void()> callback;
  };
  std::vector<Entry> entries_;
  Id nextId_ = 1;
};
