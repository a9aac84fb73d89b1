#pragma once

#include <memory>
#include <vector>

#include "engine/core/DateTime.h"
#include "game/frame/CallbackList.h"
#include "game/frame/Singleton.h"
#include "game/rewards/FreeSpinState.h"
#include "game/rewards/RewardData.h"
#include "game/rewards/RewardScreens.h"

// Holds the four reward kinds every feature adds to, and runs the free spin: whenever the player
// holds no spin, one arrives three hours (on the wall clock) after the count reached zero.
class RewardMgr : public Singleton<RewardMgr> {
 public:
  static constexpr double FreeSpinTime = 10800.0;
  static constexpr const char* FreeSpinStateKey = "FreeSpinStateKey";
  static constexpr const char* FreeSpinTimeKey = "FreeSpinTimeKey";

  // The screens these rewards open; kept when Init runs again.
  RewardScreens screens;

  CallbackListOf<FreeSpinState> SpinStateChange;
  // Seconds left until the free spin, told once a second while counting.
  CallbackListOf<double> FreeSpinLeftTimeChange;

  void Init();
  // Lets the person manager's income see the double-energy boost.
  static void ServePersonMgr();
  void Tick();
  // Null (logged) for a kind that has no entry, which only happens before Init.
  RewardData* GetRewardData(RewardType type);
  double GetFreeSpinLeftTime() const;
  void StartFreeSpinCounting();
  void CheckState();
  // Pays `time` seconds of income at once and shows the collect notice.
  void OnRewardAdd(int time);
  void OnSpinValueChange(float value);

  FreeSpinState SpinState() const { return spinState; }
  void SetSpinState(FreeSpinState value);
  engine::DateTime SpinTime() const { return spinTime; }
  void SetSpinTime(engine::DateTime value);

 private:
  friend class Singleton<RewardMgr>;
  RewardMgr() = default;

  void ReadSpinState();
  void ReadSpinTime();
  void BringSpinTimeBackToNow();

  std::vector<std::unique_ptr<RewardData>> rewardDataList;
  FreeSpinState spinState = FreeSpinState::Ready;
  engine::DateTime spinTime;
  float timer = 0.0f;
  RewardData* spinData = nullptr;
};
