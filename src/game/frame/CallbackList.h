#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// Per-object notifications, with or without arguments ("the new value", "the amount added"). A
// subscriber keeps the id Add returns to detach itself later. Invoking walks a copy, so a callback
// may add or remove others (or itself) while it runs; removed ones still hear the current call,
// added ones the next.
template <typename... Args>
class CallbackListOf {
 public:
  using Id = std::uint64_t;

  Id Add(std::function<void(Args...)> callback) {
    const Id id = nextId_++;
    entries_.push_back({id, std::move(callback)});
    return id;
  }
  void Remove(Id id) {
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
  }
  void Clear() { entries_.clear(); }
  bool Empty() const { return entries_.empty(); }
  void Invoke(Args... args) const {
    const std::vector<Entry> copy = entries_;
    for (const Entry& e : copy) {
      if (e.callback) e.callback(args...);
    }
  }

 private:
  struct Entry {
    Id id;
    std::function<void(Args...)> callback;
  };
  std::vector<Entry> entries_;
  Id nextId_ = 1;
};

using CallbackList = CallbackListOf<>;
