#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

// Identifies who added a listener so that it can be taken off again without keeping the id:
// the owner object and the method, like the game's broadcast handlers.
struct ListenerKey {
  const void* owner = nullptr;
  std::uintptr_t method = 0;

  constexpr bool IsNull() const { return owner == nullptr && method == 0; }
  constexpr bool operator==(const ListenerKey&) const = default;

  template <auto Method>
  static ListenerKey Of(const void* owner) {
    return {owner, reinterpret_cast<std::uintptr_t>(&Tag<Method>::id)};
  }

 private:
  template <auto Method>
  struct Tag {
    static inline const char id = 0;
  };
};

// A list of listeners of a control event (a click, a value change). Invoking walks a snapshot:
// a listener may add or remove listeners, itself included; one removed during the walk is not
// called any more.
template <typename... Args>
class UiEvent {
 public:
  using Id = std::uint64_t;
  using Callback = std::function<void(Args...)>;

  Id AddListener(Callback callback, ListenerKey key = {}) {
    const Id id = nextId_++;
    entries_.push_back({id, key, std::move(callback)});
    return id;
  }
  void RemoveListener(Id id) {
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
  }
  // Every listener added with this key.
  void RemoveListener(ListenerKey key) {
    if (key.IsNull()) return;
    std::erase_if(entries_, [&key](const Entry& e) { return e.key == key; });
  }
  void RemoveAllListeners() { entries_.clear(); }
  std::size_t ListenerCount() const { return entries_.size(); }
  bool HasListener(ListenerKey key) const {
    return std::any_of(entries_.begin(), entries_.end(), [&key](const Entry& e) { return e.key == key; });
  }

  void Invoke(Args... args) const {
    const std::vector<Entry> snapshot = entries_;
    for (const Entry& e : snapshot) {
      if (!e.callback || !Contains(e.id)) continue;
      e.callback(args...);
    }
  }

 private:
  struct Entry {
    Id id;
    ListenerKey key;
    Callback callback;
  };
  bool Contains(Id id) const {
    return std::any_of(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
  }

  std::vector<Entry> entries_;
  Id nextId_ = 1;
};

}  // namespace engine
