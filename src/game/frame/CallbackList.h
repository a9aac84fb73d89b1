#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "game/frame/MsgSubscription.h"

// Per-object notifications, with or without arguments ("the new value", "the amount added").
// A subscriber either keeps the handle Subscribe returns (the subscription ends with it, and a handle
// outliving the list is harmless), or keeps the id Add returns to detach itself with Remove.
// Invoking walks a copy, so a callback may add or remove others (or itself) while it runs: removed
// ones still hear the current call, added ones the next; one whose handle is gone is skipped.
template <typename... Args>
class CallbackListOf {
 public:
  using Id = std::uint64_t;

  CallbackListOf() = default;
  // Handles point back at their list, which therefore stays where it was made.
  CallbackListOf(const CallbackListOf&) = delete;
  CallbackListOf& operator=(const CallbackListOf&) = delete;

  Id Add(std::function<void(Args...)> callback) {
    const Id id = nextId_++;
    entries_.push_back({id, std::move(callback), nullptr});
    return id;
  }
  MsgSubscription Subscribe(std::function<void(Args...)> callback) {
    if (!anchor_) anchor_ = std::make_shared<Anchor>(*this);
    auto link = std::make_shared<detail::SubscriptionLink>();
    entries_.push_back({nextId_++, std::move(callback), link});
    return MsgSubscription(anchor_, 0, std::move(link));
  }
  void Remove(Id id) {
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
  }
  void Clear() { entries_.clear(); }
  bool Empty() const { return entries_.empty(); }
  void Invoke(Args... args) const {
    const std::vector<Entry> copy = entries_;
    for (const Entry& e : copy) {
      if (e.callback && (!e.link || e.link->live)) e.callback(args...);
    }
  }

 private:
  struct Entry {
    Id id;
    std::function<void(Args...)> callback;
    std::shared_ptr<const detail::SubscriptionLink> link;
  };
  class Anchor final : public detail::SubscriptionSource {
   public:
    explicit Anchor(CallbackListOf& list) : list_(list) {}
    void Drop(int /*slot*/, const detail::SubscriptionLink* link) override {
      std::erase_if(list_.entries_, [link](const Entry& e) { return e.link.get() == link; });
    }

   private:
    CallbackListOf& list_;
  };

  std::vector<Entry> entries_;
  // Made by the first Subscribe; handles hold it weakly, so it tells them when the list is gone.
  std::shared_ptr<Anchor> anchor_;
  Id nextId_ = 1;
};

using CallbackList = CallbackListOf<>;
