#pragma once

#include "game/frame/BroadcastCallBack.h"
#include "game/frame/MsgSubscription.h"
#include "game/windows/BaseWindowWrapper.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine
class RewardData;

// The permanent header: the gold balance counting to its new value, the income per second, and a
// marker while double energy runs.
class DataWindow : public BaseWindowWrapper<DataWindow> {
 public:
  engine::Text* txtIdle = nullptr;
  // An animated number when the template gives one; a plain text otherwise.
  engine::Text* txtGold = nullptr;
  engine::GameObject* goDoubleEnergy = nullptr;
  RewardData* doubleEnergyRewardData = nullptr;

  void InitCtrl() override;
  void OnPreOpen() override;
  void InitMsg() override;
  void ClearMsg() override;

  void RefreshIps();
  void RefreshGold(double gold);
  void RefreshDoubleEnergy(float timeLeft);

  void OnGoldChange(const Payload& objs);
  void OnExerciseLevelChange(const Payload& objs);
  void OnGroupsLevelChange(const Payload& objs);

 private:
  MsgSubscriptions subscriptions;
};
