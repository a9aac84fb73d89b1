#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "game/frame/BroadcastCallBack.h"
#include "game/frame/MsgSubscription.h"
#include "game/frame/Singleton.h"

// A message bus over ids of type T. Handlers of an id run in registration order; a send walks a
// copy of the list, so changes made by handlers take effect from the next send. Sends may nest.
template <typename T, typename K>
class BaseSend : public Singleton<K> {
 public:
  BaseSend(const BaseSend&) = delete;
  BaseSend& operator=(const BaseSend&) = delete;

  void BaseRegisterMsg(T type, const BroadcastCallBack& callback) { Append(type, callback, nullptr); }

  void BaseUnregisterMsg(T type, const BroadcastCallBack& callback) {
    auto found = broadcastTable.find(type);
    if (found == broadcastTable.end()) return;
    auto& list = found->second;
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const Registration& entry) { return entry.callback == callback; });
    if (it != list.end()) list.erase(it);
  }

  // Registers like BaseRegisterMsg and returns the handle that ends it. When an equal handler is
  // already registered nothing is added and the handle is empty.
  MsgSubscription BaseSubscribe(T type, const BroadcastCallBack& callback) {
    auto link = std::make_shared<detail::SubscriptionLink>();
    if (!Append(type, callback, link)) return {};
    return MsgSubscription(anchor_, static_cast<int>(type), std::move(link));
  }

  void BaseSendMsg(T type, const Payload& objs) {
    auto found = broadcastTable.find(type);
    if (found == broadcastTable.end()) return;
    const std::vector<Registration> copy = found->second;
    for (const Registration& entry : copy) {
      // Still called once unregistered or reset during this send, but not once its handle was
      // destroyed: the handle goes with its owner.
      if (entry.Live()) entry.callback(objs);
    }
  }

  std::size_t HandlerCount(T type) const {
    auto found = broadcastTable.find(type);
    return found == broadcastTable.end() ? 0 : found->second.size();
  }

 protected:
  BaseSend() = default;

  struct Registration {
    BroadcastCallBack callback;
    // Set when a MsgSubscription owns the registration.
    std::shared_ptr<const detail::SubscriptionLink> link;

    bool Live() const { return !link || link->live; }
  };

  std::map<T, std::vector<Registration>> broadcastTable;

 private:
  // What handles hold (weakly) to find this bus again; it dies with the bus, so a handle outliving
  // the run never reaches, nor creates, another bus.
  class Anchor final : public detail::SubscriptionSource {
   public:
    explicit Anchor(BaseSend& bus) : bus_(bus) {}
    void Drop(int slot, const detail::SubscriptionLink* link) override {
      bus_.DropLinked(static_cast<T>(slot), link);
    }

   private:
    BaseSend& bus_;
  };

  bool Append(T type, const BroadcastCallBack& callback,
              std::shared_ptr<const detail::SubscriptionLink> link) {
    std::vector<Registration>& list = broadcastTable[type];
    const bool registered = std::any_of(
        list.begin(), list.end(), [&](const Registration& entry) { return entry.callback == callback; });
    if (registered) return false;
    list.push_back({callback, std::move(link)});
    return true;
  }

  void DropLinked(T type, const detail::SubscriptionLink* link) {
    auto found = broadcastTable.find(type);
    if (found == broadcastTable.end()) return;
    std::erase_if(found->second, [link](const Registration& entry) { return entry.link.get() == link; });
  }

  std::shared_ptr<Anchor> anchor_ = std::make_shared<Anchor>(*this);
};
