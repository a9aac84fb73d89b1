/*
 * Turns a row of the exercise table into typed fields, checks that its price curve stays finite,
 * and finds records by Id or by exercise and person. The check runs inside the row's loading, so a
 * price that would overflow is already zero when loading returns.
 */
#include "game/tables/RefExerciseData.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

void RefExerciseData::LoadByLine(const RowMap& _value, int _line) {
  RefBase::LoadByLine(_value, _line);
  Id = GetInt("Id");
  Type = GetEnum<ExercisesType>("ExercisesType");
  PersonIndex = GetInt("PersonIndex");
  UpgradeName = GetString("UpgradeName");
  UpgradeType = GetEnum<GroupUpgradeType>("Category");
  BaseCost = GetPrice("BaseCost");
  Coeff = GetDivisor("Coeff", kDefaultCoeff);
  Ips = GetInt("Ips");
  LevelCap = GetInt("LevelCap");
  // Must follow the reads of BaseCost, Coeff and LevelCap, because the check combines all three.
  KeepTopPriceReadable();
  RequireItems = GetList<ExercisesType>("RequireItems");
  RequireLevels = GetList<int>("RequireLevels");
}

void RefExerciseData::KeepTopPriceReadable() {
  // The same curve the exercise prices with: a first price that grows past the largest number by
  // the highest level would show and charge an infinite price there.
  const double topPrice = BaseCost + BaseCost / static_cast<double>(Coeff) * std::max(LevelCap, 0);
  // With BaseCost 100, Coeff 4 and LevelCap 10 the top price is 100 + 25 * 10 = 350, which passes;
  // a negative cap counts as 0.
  if (std::isfinite(topPrice)) return;
  const std::string* cell = Cell("BaseCost");
  LogCellError("BaseCost", cell ? *cell : std::string());
  BaseCost = 0.0;
}

const RefExerciseData* RefExerciseData::GetRef(int id) {
  const RefExerciseData* found = cacheMap.Find(id);
  if (!found) engine::Log::Error("error RefExerciseData key:" + std::to_string(id));
  return found;
}

const RefExerciseData* RefExerciseData::GetRef(ExercisesType type, int personIndex) {
  // The map is keyed by Id, so this pair needs a walk through the records.
  for (const RefExerciseData& record : cacheMap.Values()) {
    if (record.Type == type && record.PersonIndex == personIndex) return &record;
  }
  return nullptr;
}
