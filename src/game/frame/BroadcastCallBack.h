#pragma once

#include <functional>
#include <utility>

#include "game/frame/Payload.h"

namespace detail {
template <auto Method>
const void* MethodIdentity() {
  static const char tag = 0;
  return &tag;
}
}  // namespace detail

// A handler: a bound method of an owner. Two handlers are equal when they name the same method of
// the same owner, so a freshly made handler unregisters the one registered earlier.
class BroadcastCallBack {
 public:
  BroadcastCallBack(const void* owner, const void* method, std::function<void(const Payload&)> call)
      : owner_(owner), method_(method), call_(std::move(call)) {}

  // BroadcastCallBack::Of<&MainWindow::OnGoldChange>(this)
  template <auto Method, typename Owner>
  static BroadcastCallBack Of(Owner* owner) {
    return BroadcastCallBack(owner, detail::MethodIdentity<Method>(),
                             [owner](const Payload& objs) { (owner->*Method)(objs); });
  }

  void operator()(const Payload& objs) const { call_(objs); }
  bool operator==(const BroadcastCallBack& other) const {
    return owner_ == other.owner_ && method_ == other.method_;
  }
  const void* Owner() const { return owner_; }

 private:
  const void* owner_;
  const void* method_;
  std::function<void(const Payload&)> call_;
};
