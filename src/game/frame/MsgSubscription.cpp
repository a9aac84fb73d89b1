#include "game/frame/MsgSubscription.h"

#include <utility>

#include "game/frame/Send.h"

MsgSubscription::MsgSubscription(std::weak_ptr<detail::SubscriptionSource> source, int slot,
                                 std::shared_ptr<detail::SubscriptionLink> link)
    : source_(std::move(source)), link_(std::move(link)), slot_(slot) {}

MsgSubscription::MsgSubscription(MsgSubscription&& other) noexcept
    : source_(std::move(other.source_)), link_(std::move(other.link_)), slot_(other.slot_) {}

MsgSubscription& MsgSubscription::operator=(MsgSubscription&& other) noexcept {
  if (this != &other) {
    Reset();
    source_ = std::move(other.source_);
    link_ = std::move(other.link_);
    slot_ = other.slot_;
  }
  return *this;
}

MsgSubscription::~MsgSubscription() {
  End(true);
}

void MsgSubscription::Reset() {
  End(false);
}

void MsgSubscription::End(bool ownerGone) {
  if (!link_) return;
  // Taken out first: dropping the registration may run destructors that reach this handle again.
  std::shared_ptr<detail::SubscriptionLink> link = std::move(link_);
  std::weak_ptr<detail::SubscriptionSource> source = std::move(source_);
  if (ownerGone) link->live = false;
  // An expired source is a bus or list already gone (a run torn down): nothing is left to remove,
  // and nothing is created anew to remove it from.
  if (std::shared_ptr<detail::SubscriptionSource> alive = source.lock()) alive->Drop(slot_, link.get());
}

void MsgSubscriptions::Add(SendType type, const BroadcastCallBack& callback) {
  Add(Send::Subscribe(type, callback));
}

void MsgSubscriptions::Add(MsgSubscription subscription) {
  if (subscription.Active()) subscriptions_.push_back(std::move(subscription));
}

void MsgSubscriptions::Clear() {
  // Detached first: freeing a callback may run code that adds here again; that stays for next time.
  std::vector<MsgSubscription> ending;
  ending.swap(subscriptions_);
  for (MsgSubscription& subscription : ending) subscription.Reset();
}
