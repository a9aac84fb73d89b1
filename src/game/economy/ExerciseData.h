#pragma once

#include <string>
#include <vector>

#include "game/economy/UpgradeCount.h"
#include "game/economy/UpgradeInfo.h"
#include "game/frame/BroadcastCallBack.h"
#include "game/frame/CallbackList.h"
#include "game/frame/MsgSubscription.h"
#include "game/tables/ExercisesType.h"
#include "game/tables/RefExerciseData.h"

class PersonData;

// One exercise of one person: its level, whether it is open, and the purchase its buy button would
// make now. Each level costs BaseCost / Coeff more than the one before and adds Ips income per
// second, raised by the exercise family's group upgrade. It listens on the bus for the whole run
// (GoldChange, UpgradeCountChange, ExerciseLevelChange) and re-plans on each.
class ExerciseData {
 public:
  static constexpr const char* LevelKey = "ExerciseLevel_Type{0}_Id{1}";
  static constexpr const char* UnlockKey = "ExerciseUnlock_Type{0}_Id{1}";
  // A Ten or Max purchase buys at most this far past the current level in one press.
  static constexpr int kTenLevels = 10;
  static constexpr int kMaxLevels = 100;

  ExerciseData(::ExercisesType exercisesType, ::PersonData* personData);
  ExerciseData(const ExerciseData&) = delete;
  ExerciseData& operator=(const ExerciseData&) = delete;

  ::ExercisesType ExercisesType() const { return exercisesType; }
  const RefExerciseData& Data() const { return data; }
  ::PersonData* PersonData() const { return personData; }

  int CurrentLevel() const { return currentLevel; }
  // Stores the level, tells OnExerciseLevelChange (the person refreshes its day there), then
  // broadcasts ExerciseLevelChange (payload: this).
  void SetCurrentLevel(int value);
  bool IsUnlock() const { return isUnlock; }
  // Stores the flag, tells OnExerciseUnlock, then broadcasts ExerciseUnlock (payload: this).
  void SetIsUnlock(bool value);
  bool IsMaxLevel() const { return currentLevel >= data.LevelCap; }

  double GetCost() const { return GetCost(currentLevel); }
  // Price of the step from `level` to the next.
  double GetCost(int level) const;
  double GetIps() const { return GetIps(currentLevel); }
  // Income per second at `level`; 0 at level 0 and while locked.
  double GetIps(int level) const;
  // The income the current plan would add.
  double GetIpsAdd() const;

  void RefreshUpgradeInfo();
  void RefreshUnlock();
  void LevelUp(int addLevel);
  // Pays the current plan and adds its levels; false when locked, unaffordable or nothing to buy.
  bool TryLevelUp();

  void OnGoldChange(const Payload& objs);
  void OnUpgradeCountChange(const Payload& objs);
  void OnAnyExerciseLevelChange(const Payload& objs);

  UpgradeInfo CurrentUpgradeInfo;
  std::vector<bool> UnlockConditionReach;

  CallbackListOf<int> OnExerciseLevelChange;
  CallbackList OnExerciseUnlock;
  CallbackList OnUpgradeInfoChange;
  CallbackList OnUnlockInfoChange;

 private:
  int StoredLevel() const;
  std::string Key(const char* pattern) const;
  // How many levels the person may still buy before the day's target. Past the last day row there
  // is no target any more, and only the cap limits a purchase.
  int LevelsLeftInDay() const;
  void PlanTen(int level, int cap, double gold);
  void PlanMax(int level, int cap, double gold);
  void InitMsg();

  ::ExercisesType exercisesType;
  RefExerciseData data;
  ::PersonData* personData;
  int currentLevel = 0;
  bool isUnlock = false;
  MsgSubscriptions subscriptions;
};
