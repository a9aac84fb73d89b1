#pragma once

#include "game/frame/BaseSend.h"
#include "game/frame/MsgSubscription.h"
#include "game/frame/SendType.h"

// The game's message bus.
class Send : public BaseSend<SendType, Send> {
 public:
  static void RegisterMsg(SendType type, const BroadcastCallBack& callback) {
    Instance().BaseRegisterMsg(type, callback);
  }
  static void UnregisterMsg(SendType type, const BroadcastCallBack& callback) {
    Instance().BaseUnregisterMsg(type, callback);
  }
  static void SendMsg(SendType type, const Payload& objs = EmptyPayload()) {
    Instance().BaseSendMsg(type, objs);
  }

  // Registers like RegisterMsg; the registration ends with the returned handle (see MsgSubscription).
  // A handler equal to one already registered is ignored, as RegisterMsg ignores it: the handle comes
  // back empty and the earlier registration stays with whoever made it.
  [[nodiscard]] static MsgSubscription Subscribe(SendType type, const BroadcastCallBack& callback) {
    return Instance().BaseSubscribe(type, callback);
  }

 private:
  friend class Singleton<Send>;
  Send() = default;
};
