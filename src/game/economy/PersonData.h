#pragma once

#include <memory>
#include <vector>

#include "game/economy/DayInfo.h"
#include "game/economy/ExerciseData.h"
#include "game/tables/RefPersonData.h"

// One person of the gym: locked or unlocked, the nine exercises in ExercisesType order, and the
// place in the day table that the sum of their levels reaches.
class PersonData {
 public:
  static constexpr const char* LockKey = "PersonLockKey_Id{0}";

  explicit PersonData(const RefPersonData& data);
  PersonData(const PersonData&) = delete;
  PersonData& operator=(const PersonData&) = delete;

  bool IsUnlock() const { return isUnlock; }
  // Stores the flag, then broadcasts PersonUnlock (payload: this).
  void SetIsUnlock(bool value);
  int Id() const { return id; }
  const RefPersonData& Data() const { return data; }
  DayInfo& CurrentDayInfo() { return currentDayInfo; }
  const DayInfo& CurrentDayInfo() const { return currentDayInfo; }
  // The sum of the exercises' level caps.
  int AllLevel() const { return allLevel; }
  const std::vector<std::unique_ptr<ExerciseData>>& ExerciseDataList() const { return exerciseDataList; }

  // Unlocks and reports day 1 of this person to analytics.
  void Unlock();
  bool CanUnlock() const;
  // Pays Price and unlocks; false (nothing paid) when the gold does not cover it or the person is
  // unlocked already.
  bool TryUnlock();
  // Runs for every level change of one of this person's exercises, before it is broadcast.
  void OnExerciseLevelChange(int level);
  // Walks the day table with the total of levels; a new day is stored, broadcast (DayUp, payload:
  // this), shown in the day window and reported to analytics. A day never goes down.
  void RefreshDay();

  ExerciseData* GetExerciseData(ExercisesType type) const;
  int GetUpgradeLevels() const;
  double GetIps() const;
  // The total of levels as a share of AllLevel, 0 to 1 (0 when the person has no levels to buy).
  float GetPersonProgress() const;
  // The highest exercise with a level, or WarmUp when none has one.
  ExerciseData* GetNewUnlockExerciseData() const;
  bool IsAllMaxLevel() const;

 private:
  bool isUnlock = false;
  int id = 0;
  RefPersonData data;
  DayInfo currentDayInfo;
  int allLevel = 0;
  std::vector<std::unique_ptr<ExerciseData>> exerciseDataList;
};
