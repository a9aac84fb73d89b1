#pragma once

#include <algorithm>
#include <map>
#include <vector>

#include "game/frame/BroadcastCallBack.h"
#include "game/frame/Singleton.h"

// A message bus over ids of type T. Handlers of an id run in registration order; a send walks a
// copy of the list, so changes made by handlers take effect from the next send. Sends may nest.
template <typename T, typename K>
class BaseSend : public Singleton<K> {
 public:
  void BaseRegisterMsg(T type, const BroadcastCallBack& callback) {
    std::vector<BroadcastCallBack>& list = broadcastTable[type];
    if (std::find(list.begin(), list.end(), callback) == list.end()) list.push_back(callback);
  }

  void BaseUnregisterMsg(T type, const BroadcastCallBack& callback) {
    auto found = broadcastTable.find(type);
    if (found == broadcastTable.end()) return;
    auto& list = found->second;
    auto it = std::find(list.begin(), list.end(), callback);
    if (it != list.end()) list.erase(it);
  }

  void BaseSendMsg(T type, const Payload& objs) {
    auto found = broadcastTable.find(type);
    if (found == broadcastTable.end()) return;
    const std::vector<BroadcastCallBack> copy = found->second;
    for (const BroadcastCallBack& callback : copy) callback(objs);
  }

  std::size_t HandlerCount(T type) const {
    auto found = broadcastTable.find(type);
    return found == broadcastTable.end() ? 0 : found->second.size();
  }

 protected:
  std::map<T, std::vector<BroadcastCallBack>> broadcastTable;
};
