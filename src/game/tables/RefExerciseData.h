#pragma once

#include <string>
#include <vector>

#include "game/tables/ExercisesType.h"
#include "game/tables/GroupUpgradeType.h"
#include "game/tables/RefBase.h"
#include "game/tables/RefMap.h"

// One exercise of one person: its price curve, income per level, cap and unlock requirements.
class RefExerciseData : public RefBase {
 public:
  using KeyType = int;
  static inline RefMap<int, RefExerciseData> cacheMap;

  int Id = 0;
  ExercisesType Type = ExercisesType::WarmUp;
  int PersonIndex = 0;
  std::string UpgradeName;
  GroupUpgradeType UpgradeType = GroupUpgradeType::Tap;
  double BaseCost = 0.0;
  // Divides the first price in the growth per level; what a cell that cannot be a divisor reads as.
  static constexpr float kDefaultCoeff = 1.0f;
  float Coeff = kDefaultCoeff;
  int Ips = 0;
  int LevelCap = 0;
  // Exercises of the same person that must reach RequireLevels[i] before this one opens.
  std::vector<ExercisesType> RequireItems;
  std::vector<int> RequireLevels;

  std::string GetFirstKeyName() const override { return "Id"; }
  void LoadByLine(const RowMap& _value, int _line) override;

  static const RefExerciseData* GetRef(int id);
  // The first row in table order for this exercise of this person; no log on a miss.
  static const RefExerciseData* GetRef(ExercisesType type, int personIndex);

 private:
  void KeepTopPriceReadable();
};
