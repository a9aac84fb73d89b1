#pragma once

#include <string>

#include "game/frame/CallbackList.h"
#include "game/rewards/RewardCategory.h"
#include "game/tables/RewardType.h"

// One kind of non-gold reward and the amount of it the player holds: a count (spins, seconds of
// income ever granted) or the seconds left of a boost, kept in the buffered store.
class RewardData {
 public:
  static constexpr const char* RewardTimeKey = "RewardTimeKey_type{0}";

  RewardData(::RewardType type, ::RewardCategory category);

  ::RewardType Type() const { return type; }
  ::RewardCategory Category() const { return category; }
  float RewardValue() const { return rewardValue; }
  // Stores the value and tells RewardValueChange. A value that is not a finite number is refused
  // (logged), so a bad amount never reaches a countdown or the save.
  void SetRewardValue(float value);
  bool IsReward() const { return rewardValue > 0.0f; }

  // Boost kinds count in minutes here and hold seconds, so their value is multiplied by 60.
  void AddReward(int value);
  void UseReward(int count);
  // Runs a boost down by one second each time more than a second of game time has gathered.
  void Tick();

  // The amount added (after the minutes became seconds), the amount used, the new value.
  CallbackListOf<int> RewardAdd;
  CallbackListOf<int> RewardUse;
  CallbackListOf<float> RewardValueChange;

 private:
  std::string Key() const;

  ::RewardType type;
  ::RewardCategory category;
  float rewardValue = 0.0f;
  float timer = 0.0f;
};
