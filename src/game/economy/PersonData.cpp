#include "game/economy/PersonData.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "game/economy/CurrencyMgr.h"
#include "game/economy/EconomyKey.h"
#include "game/economy/PersonMgr.h"
#include "game/frame/Send.h"
#include "game/services/DataStatistics.h"
#include "game/store/LocalDataBuffer.h"
#include "game/tables/RefDay.h"

namespace {

std::string LockKeyOf(int id) {
  return EconomyKey(PersonData::LockKey, std::to_string(id));
}

}  // namespace

PersonData::PersonData(const RefPersonData& record) : id(record.Id), data(record), currentDayInfo(record.Id) {
  isUnlock = LocalDataBuffer::GetBool(LockKeyOf(id), false);
  exerciseDataList.reserve(static_cast<std::size_t>(EnumCount<ExercisesType>()));
  for (int i = 0; i < EnumCount<ExercisesType>(); ++i) {
    auto exercise = std::make_unique<ExerciseData>(static_cast<ExercisesType>(i), this);
    exercise->OnExerciseLevelChange.Add([this](int level) { OnExerciseLevelChange(level); });
    allLevel += exercise->Data().LevelCap;
    exerciseDataList.push_back(std::move(exercise));
  }
  RefreshDay();
  // The exercises planned while they were made, against the day target stored at the last save;
  // now that the day is worked out from the levels, they plan against the real one.
  for (const auto& exercise : exerciseDataList) exercise->RefreshUpgradeInfo();
  if (id == 0 && !isUnlock) Unlock();
}

void PersonData::SetIsUnlock(bool value) {
  isUnlock = value;
  LocalDataBuffer::SetBool(LockKeyOf(id), value);
  Send::SendMsg(SendType::PersonUnlock, Payload{this});
}

void PersonData::Unlock() {
  SetIsUnlock(true);
  DataStatistics::Instance().DayUp(id, 1);
}

bool PersonData::CanUnlock() const {
  return CurrencyMgr::Instance().IsCanMinusGold(data.Price);
}

bool PersonData::TryUnlock() {
  if (isUnlock) {
    engine::Log::Error("person " + std::to_string(id) + " is unlocked already; nothing is paid");
    return false;
  }
  if (!CanUnlock()) return false;
  if (!CurrencyMgr::Instance().MinusGold(data.Price)) return false;
  Unlock();
  return true;
}

void PersonData::OnExerciseLevelChange(int) {
  RefreshDay();
  if (IsAllMaxLevel()) PersonMgr::Instance().seams.openCompleteWindow(*this);
}

void PersonData::RefreshDay() {
  const int total = GetUpgradeLevels();
  int prev = 0;
  int day = 0;
  int need = 0;
  for (const RefDay& row : RefDay::cacheMap.Values()) {
    if (total < row.Need) {
      day = row.Id;
      need = row.Need;
      break;
    }
    prev = row.Need;
  }
  const int span = need - prev;
  if (IsAllMaxLevel()) {
    // Every exercise at its cap: no level is left to buy, so the day in hand is as done as it will
    // ever be. It reads complete rather than stuck short of a target no purchase can reach.
    currentDayInfo.SetProgress(1.0f);
    currentDayInfo.SetNextDayLeft(0);
  } else {
    // Only an empty day table leaves no span at all; its share would be 0 / 0.
    currentDayInfo.SetProgress(span != 0 ? static_cast<float>(total - prev) / static_cast<float>(span)
                                         : 0.0f);
    currentDayInfo.SetNextDayLeft(need - total);
  }
  if (day > currentDayInfo.CurrentDay()) {
    currentDayInfo.SetCurrentDay(day);
    Send::SendMsg(SendType::DayUp, Payload{this});
    PersonMgr::Instance().seams.openDayWindow(currentDayInfo);
    DataStatistics::Instance().DayUp(id, day);
  }
}

ExerciseData* PersonData::GetExerciseData(ExercisesType type) const {
  for (const auto& exercise : exerciseDataList) {
    if (exercise->ExercisesType() == type) return exercise.get();
  }
  return nullptr;
}

int PersonData::GetUpgradeLevels() const {
  int total = 0;
  for (const auto& exercise : exerciseDataList) total += exercise->CurrentLevel();
  return total;
}

double PersonData::GetIps() const {
  if (!isUnlock) return 0.0;
  double total = 0.0;
  for (const auto& exercise : exerciseDataList) total += exercise->GetIps();
  return total;
}

float PersonData::GetPersonProgress() const {
  if (allLevel <= 0) return 0.0f;
  return static_cast<float>(GetUpgradeLevels()) / static_cast<float>(allLevel);
}

ExerciseData* PersonData::GetNewUnlockExerciseData() const {
  for (auto it = exerciseDataList.rbegin(); it != exerciseDataList.rend(); ++it) {
    if ((*it)->CurrentLevel() > 0) return it->get();
  }
  return exerciseDataList.empty() ? nullptr : exerciseDataList.front().get();
}

bool PersonData::IsAllMaxLevel() const {
  return std::all_of(exerciseDataList.begin(), exerciseDataList.end(),
                     [](const auto& exercise) { return exercise->IsMaxLevel(); });
}
