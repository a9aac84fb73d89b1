#pragma once

#include "game/frame/BaseSend.h"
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

 private:
  friend class Singleton<Send>;
  Send() = default;
};
