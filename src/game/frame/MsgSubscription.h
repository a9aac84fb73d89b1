#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "game/frame/SendType.h"

class BroadcastCallBack;

namespace detail {

// Shared by one registration and the handle that owns it. Once the handle is destroyed, the
// registration is dead: a send or an invoke already walking its copy of the list skips it, because
// its owner may be freed by now.
struct SubscriptionLink {
  bool live = true;
};

// Where registrations are kept (the bus, a callback list): takes the one of `link` back out. `slot`
// says which of its lists holds it (the message id on the bus).
class SubscriptionSource {
 public:
  virtual void Drop(int slot, const SubscriptionLink* link) = 0;

 protected:
  ~SubscriptionSource() = default;
};

}  // namespace detail

// One registration on the bus (Send::Subscribe) or on a callback list (CallbackListOf::Subscribe),
// ended when the handle is destroyed, reset or assigned over. Move-only.
//
// - Ending it removes exactly the registration it made. Reset (and MsgSubscriptions::Clear) keeps
//   the bus's rule for handlers removed during a send: the send already under way still calls it,
//   the next one does not. Destroying the handle goes further: it goes with its owner, so from then
//   on the handler is never called again, not even by a send already under way.
// - It only reaches the bus or list it registered on, and only while that still exists: a handle
//   outliving its run (the bus reset between runs) or its list does nothing when it ends.
// - An empty handle owns nothing: what a default-made handle is, and what Subscribe returns when an
//   equal handler is already registered (that registration keeps its owner; see Send::Subscribe).
// - UnregisterMsg with an equal handler still removes a handle's registration; the handle then has
//   nothing left to remove and never touches a registration made later by someone else.
class [[nodiscard]] MsgSubscription {
 public:
  MsgSubscription() = default;
  MsgSubscription(std::weak_ptr<detail::SubscriptionSource> source, int slot,
                  std::shared_ptr<detail::SubscriptionLink> link);
  MsgSubscription(MsgSubscription&& other) noexcept;
  MsgSubscription& operator=(MsgSubscription&& other) noexcept;
  MsgSubscription(const MsgSubscription&) = delete;
  MsgSubscription& operator=(const MsgSubscription&) = delete;
  ~MsgSubscription();

  // Ends the registration now (a send under way still reaches it); an empty handle stays empty.
  void Reset();
  // True while the handle owns a registration it will end.
  bool Active() const { return link_ != nullptr; }

 private:
  // Takes the registration out; with `ownerGone` a send under way skips it too.
  void End(bool ownerGone);

  std::weak_ptr<detail::SubscriptionSource> source_;
  std::shared_ptr<detail::SubscriptionLink> link_;
  int slot_ = 0;
};

// The registrations of one owner, ended together by Clear (as Reset) or when the list is destroyed
// (as the handles' destruction), so a class
// keeps one member instead of a register list and a mirrored unregister list:
//   InitMsg:  msgs.Add(SendType::GoldChange, BroadcastCallBack::Of<&MainWindow::OnGoldChange>(this));
//   ClearMsg: msgs.Clear();
class MsgSubscriptions {
 public:
  MsgSubscriptions() = default;
  MsgSubscriptions(MsgSubscriptions&&) noexcept = default;
  MsgSubscriptions& operator=(MsgSubscriptions&&) noexcept = default;
  MsgSubscriptions(const MsgSubscriptions&) = delete;
  MsgSubscriptions& operator=(const MsgSubscriptions&) = delete;
  ~MsgSubscriptions() = default;

  // Send::Subscribe, kept here. A handler equal to one already registered is ignored, as on the bus.
  void Add(SendType type, const BroadcastCallBack& callback);
  // Keeps any other handle (a callback list's); an empty one is dropped.
  void Add(MsgSubscription subscription);
  // Ends every registration held, in the order they were added.
  void Clear();
  bool Empty() const { return subscriptions_.empty(); }
  std::size_t Size() const { return subscriptions_.size(); }

 private:
  std::vector<MsgSubscription> subscriptions_;
};
