/*
 * Keeps a purchase plan for one exercise and carries it out. Gold, purchase mode and level
 * messages lead to RefreshUpgradeInfo, which writes levels, cost and affordability into
 * CurrentUpgradeInfo; TryLevelUp later pays exactly that plan. Paying and levelling send messages
 * of their own, so handlers may run again in the middle of a purchase. A level change within the
 * same person also rechecks the requirements of exercises that are still locked, which is how one
 * purchase can open another exercise.
 */
#include "game/economy/ExerciseData.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "engine/core/Log.h"
#include "game/economy/CurrencyMgr.h"
#include "game/economy/EconomyKey.h"
#include "game/economy/GroupUpgradesData.h"
#include "game/economy/PersonData.h"
#include "game/economy/PersonMgr.h"
#include "game/frame/Send.h"
#include "game/store/LocalDataBuffer.h"

namespace {

RefExerciseData RecordFor(ExercisesType type, int personId) {
  if (const RefExerciseData* found = RefExerciseData::GetRef(type, personId)) return *found;
  engine::Log::Error("the exercise table has no row for " + EnumName(type) + " of person " +
                     std::to_string(personId) + "; that exercise stays closed at level cap 0");
  RefExerciseData missing;
  missing.Type = type;
  missing.PersonIndex = personId;
  missing.UpgradeName = EnumName(type);
  return missing;
}

}  // namespace

ExerciseData::ExerciseData(::ExercisesType exercisesType, ::PersonData* personData)
    : exercisesType(exercisesType), data(RecordFor(exercisesType, personData->Id())), personData(personData) {
  // The level comes first because both the plan and the unlock check below depend on it. An
  // exercise without requirements is simply open, with nothing stored or broadcast.
  currentLevel = StoredLevel();
  if (data.RequireItems.empty()) {
    isUnlock = true;
  } else {
    isUnlock = LocalDataBuffer::GetBool(Key(UnlockKey), false);
  }
  if (data.RequireLevels.size() < data.RequireItems.size()) {
    engine::Log::Error("exercise row " + std::to_string(data.Id) +
                       " names more required exercises than levels; a missing level counts as 0");
  }
  InitMsg();
  RefreshUpgradeInfo();
  RefreshUnlock();
}

// Until the exercise goes: PersonMgr keeps its people for the whole run, but a run can end.
void ExerciseData::InitMsg() {
  subscriptions.Add(SendType::GoldChange, BroadcastCallBack::Of<&ExerciseData::OnGoldChange>(this));
  subscriptions.Add(SendType::UpgradeCountChange,
                    BroadcastCallBack::Of<&ExerciseData::OnUpgradeCountChange>(this));
  subscriptions.Add(SendType::ExerciseLevelChange,
                    BroadcastCallBack::Of<&ExerciseData::OnAnyExerciseLevelChange>(this));
}

int ExerciseData::StoredLevel() const {
  const int stored = LocalDataBuffer::GetInt(Key(LevelKey), 0);
  // With a cap of 50, a stored 80 reads as 50 and -3 as 0. The inner max keeps the upper bound
  // from falling below the lower one, which std::clamp does not allow.
  const int level = std::clamp(stored, 0, std::max(data.LevelCap, 0));
  if (level != stored) {
    // A level outside the row's range would make the income infinite or negative.
    engine::Log::Error("the stored level " + std::to_string(stored) + " of " + EnumName(exercisesType) +
                       " of person " + std::to_string(personData->Id()) + " is out of range; it reads as " +
                       std::to_string(level));
  }
  return level;
}

std::string ExerciseData::Key(const char* pattern) const {
  return EconomyKey(pattern, EnumName(exercisesType), std::to_string(personData->Id()));
}

void ExerciseData::SetCurrentLevel(int value) {
  currentLevel = value;
  LocalDataBuffer::SetInt(Key(LevelKey), value);
  // The person's day is refreshed in this callback, so it must precede the broadcast: exercises
  // that re-plan on the message read the day's remaining levels.
  OnExerciseLevelChange.Invoke(value);
  Send::SendMsg(SendType::ExerciseLevelChange, Payload{this});
}

void ExerciseData::SetIsUnlock(bool value) {
  isUnlock = value;
  LocalDataBuffer::SetBool(Key(UnlockKey), value);
  // A locked exercise has no plan; one opened now (often by the purchase that reached its
  // requirement) is priced at once, not at the next gold change, so its row never shows a price of 0.
  if (value) RefreshUpgradeInfo();
  OnExerciseUnlock.Invoke();
  Send::SendMsg(SendType::ExerciseUnlock, Payload{this});
}

double ExerciseData::GetCost(int level) const {
  const double baseCost = data.BaseCost;
  // The price rises in a straight line: with BaseCost 100 and Coeff 4, levels 0, 1 and 2 cost 100,
  // 125 and 150.
  return baseCost + baseCost / static_cast<double>(data.Coeff) * level;
}

double ExerciseData::GetIps(int level) const {
  if (level == 0 || !isUnlock) return 0.0;
  float bonus = 0.0f;
  if (const GroupUpgradesData* group = PersonMgr::Instance().GetGroupUpgradesData(data.UpgradeType)) {
    bonus = group->GetValue();
  }
  // The level times the income per level is whole; the bonus is applied in single precision.
  const std::int64_t perSecond = static_cast<std::int64_t>(level) * data.Ips;
  const float income = (bonus / 100.0f + 1.0f) * static_cast<float>(perSecond);
  return static_cast<double>(income);
}

double ExerciseData::GetIpsAdd() const {
  return GetIps(currentLevel + CurrentUpgradeInfo.AddLevel) - GetIps(currentLevel);
}

int ExerciseData::LevelsLeftInDay() const {
  const int left = personData->CurrentDayInfo().NextDayLeft();
  // INT_MAX drops out of the std::min calls in PlanTen and PlanMax, leaving their other limits to
  // decide.
  return left > 0 ? left : INT_MAX;
}

void ExerciseData::RefreshUpgradeInfo() {
  if (!isUnlock) {
    CurrentUpgradeInfo.CanUpgrade = false;
    return;
  }
  const int level = currentLevel;
  const int cap = data.LevelCap;
  if (level >= cap) {
    // AddLevel and Cost keep their earlier values here, so CanUpgrade is what tells whether the
    // plan can be bought.
    CurrentUpgradeInfo.CanUpgrade = false;
    OnUpgradeInfoChange.Invoke();
    return;
  }
  const double gold = CurrencyMgr::Instance().Gold();
  const UpgradeCount mode = PersonMgr::Instance().seams.allUpgradeCount();
  switch (mode) {
    case UpgradeCount::One:
      CurrentUpgradeInfo.AddLevel = 1;
      CurrentUpgradeInfo.Cost = GetCost(level);
      CurrentUpgradeInfo.CanUpgrade = gold >= CurrentUpgradeInfo.Cost;
      break;
    case UpgradeCount::Ten:
      PlanTen(level, cap, gold);
      break;
    case UpgradeCount::Max:
      PlanMax(level, cap, gold);
      break;
    default:
      // The mode can come from a stored integer, so an unknown value may arrive; the previous plan
      // then stays in place.
      engine::Log::Error("not add type: " + EnumName(mode));
      break;
  }
  OnUpgradeInfoChange.Invoke();
}

void ExerciseData::PlanTen(int level, int cap, double gold) {
  // level + min(left, 10), lowered to the cap; subtracting first keeps the sum inside int.
  const int target = level + std::min({LevelsLeftInDay(), kTenLevels, cap - level});
  double cost = 0.0;
  for (int l = level; l < target; ++l) cost += GetCost(l);
  CurrentUpgradeInfo.AddLevel = target - level;
  CurrentUpgradeInfo.Cost = cost;
  // All or nothing: if gold covers only part of the block, the plan keeps its full size and price
  // but cannot be bought.
  CurrentUpgradeInfo.CanUpgrade = cost <= gold;
}

void ExerciseData::PlanMax(int level, int cap, double gold) {
  const int limit = std::min({cap - level, LevelsLeftInDay(), kMaxLevels});
  if (limit <= 0) return;
  double sum = 0.0;
  // Adds one level at a time and keeps the last affordable total. With step prices 100, 125, 150
  // and 240 gold, the sums are 100, 225 and 375, so the plan is 2 levels for 225.
  for (int k = 1; k <= limit; ++k) {
    sum += GetCost(level + k - 1);
    if (gold >= sum) {
      CurrentUpgradeInfo.AddLevel = k;
      CurrentUpgradeInfo.Cost = sum;
      CurrentUpgradeInfo.CanUpgrade = true;
      continue;
    }
    // When even the first level is too dear, it is still planned as one level, so its price can be
    // shown.
    if (k == 1) {
      CurrentUpgradeInfo.AddLevel = 1;
      CurrentUpgradeInfo.Cost = sum;
      CurrentUpgradeInfo.CanUpgrade = false;
    }
    break;
  }
}

void ExerciseData::RefreshUnlock() {
  if (isUnlock) return;
  const std::size_t count = data.RequireItems.size();
  if (UnlockConditionReach.size() != count) UnlockConditionReach.assign(count, false);
  for (std::size_t i = 0; i < count; ++i) {
    const ExerciseData* required = personData->GetExerciseData(data.RequireItems[i]);
    const int needed = i < data.RequireLevels.size() ? data.RequireLevels[i] : 0;
    // A required exercise the person does not have counts as not reached, so this one stays
    // locked.
    UnlockConditionReach[i] = required && required->CurrentLevel() >= needed;
  }
  if (std::all_of(UnlockConditionReach.begin(), UnlockConditionReach.end(),
                  [](bool reached) { return reached; })) {
    // Opening is one-way here: the early return above skips exercises already open, so later level
    // changes never lock them again.
    SetIsUnlock(true);
  }
  OnUnlockInfoChange.Invoke();
}

void ExerciseData::LevelUp(int addLevel) {
  const int cap = data.LevelCap;
  if (currentLevel >= cap) return;
  if (addLevel <= 0) {
    engine::Log::Error("LevelUp refused: levels only grow, asked for " + std::to_string(addLevel));
    return;
  }
  // Adding at most INT_MAX - currentLevel keeps the sum from overflowing.
  SetCurrentLevel(currentLevel + std::min(addLevel, INT_MAX - currentLevel));
  if (currentLevel > cap) {
    engine::Log::Error("over max : " + std::to_string(cap));
    SetCurrentLevel(cap);
  }
}

bool ExerciseData::TryLevelUp() {
  if (!isUnlock || !CurrentUpgradeInfo.CanUpgrade) return false;
  // Copied before paying, because MinusGold broadcasts GoldChange and OnGoldChange may overwrite
  // the plan for the smaller balance. After paying 225 of 240 gold for two levels, a new plan
  // could hold only one.
  const int addLevel = CurrentUpgradeInfo.AddLevel;
  const double cost = CurrentUpgradeInfo.Cost;
  if (addLevel < 1) {
    engine::Log::Error("TryLevelUp refused: the plan adds no level");
    return false;
  }
  if (!CurrencyMgr::Instance().MinusGold(cost)) return false;
  LevelUp(addLevel);
  return true;
}

void ExerciseData::OnGoldChange(const Payload&) {
  RefreshUpgradeInfo();
}

void ExerciseData::OnUpgradeCountChange(const Payload&) {
  RefreshUpgradeInfo();
}

void ExerciseData::OnAnyExerciseLevelChange(const Payload& objs) {
  const ExerciseData* changed = PayloadAt<ExerciseData*>(objs, 0, nullptr);
  // Levels of other people affect neither this person's day nor its requirements, so their
  // messages are ignored.
  if (!changed || !changed->PersonData() || changed->PersonData()->Id() != personData->Id()) return;
  RefreshUpgradeInfo();
  RefreshUnlock();
}
