#include "game/tables/RefExerciseData.h"

#include "engine/core/Log.h"

void RefExerciseData::LoadByLine(const RowMap& _value, int _line) {
  RefBase::LoadByLine(_value, _line);
  Id = GetInt("Id");
  Type = GetEnum<ExercisesType>("ExercisesType");
  PersonIndex = GetInt("PersonIndex");
  UpgradeName = GetString("UpgradeName");
  UpgradeType = GetEnum<GroupUpgradeType>("Category");
  BaseCost = GetDouble("BaseCost");
  Coeff = GetFloat("Coeff");
  Ips = GetInt("Ips");
  LevelCap = GetInt("LevelCap");
  RequireItems = GetList<ExercisesType>("RequireItems");
  RequireLevels = GetList<int>("RequireLevels");
}

const RefExerciseData* RefExerciseData::GetRef(int id) {
  const RefExerciseData* found = cacheMap.Find(id);
  if (!found) engine::Log::Error("error RefExerciseData key:" + std::to_string(id));
  return found;
}

const RefExerciseData* RefExerciseData::GetRef(ExercisesType type, int personIndex) {
  for (const RefExerciseData& record : cacheMap.Values()) {
    if (record.Type == type && record.PersonIndex == personIndex) return &record;
  }
  return nullptr;
}
