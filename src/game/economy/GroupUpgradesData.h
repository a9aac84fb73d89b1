#pragma once

#include <string>

#include "game/tables/GroupUpgradeType.h"
#include "game/frame/CallbackList.h"

// One of the seven upgrades shared by all people: a level with a price and a value that both grow
// geometrically. The value is what the economy reads (gold per tap, offline minutes, offline bonus
// percent, or the income bonus percent of an exercise family). With EnableAd, the steps from
// levels 3, 6, 9 … are paid with a rewarded video instead of gold.
class GroupUpgradesData {
 public:
  static constexpr const char* LevelKey = "LevelKey_type{0}";

  GroupUpgradesData(GroupUpgradeType type, int defaultLevel, int maxLevel, double price, float priceCoef,
                    int baseValue, float valueCoef, std::string name, std::string desc, bool enableAd,
                    bool useForExercise);

  bool EnableAd() const { return enableAd; }
  int CurrentLevel() const { return currentLevel; }
  // Stores the level, tells OnLevelChange, then broadcasts GroupsLevelChange (payload: this).
  void SetCurrentLevel(int value);
  GroupUpgradeType UpgradeType() const { return upgradeType; }
  bool IsUseForExercise() const { return isUseForExercise; }
  const std::string& Name() const { return name; }
  const std::string& Desc() const { return desc; }
  int MaxLevel() const { return maxLevel; }
  bool IsMaxLevel() const { return currentLevel >= maxLevel; }

  // valueCoef^(level-1) x baseValue, in single precision.
  float GetValue() const { return GetValue(currentLevel); }
  float GetValue(int level) const;
  double GetValueAdd() const;
  // price x priceCoef^(level-1); the power in single precision, the product in double.
  double GetCost() const;
  bool IsAdLevel() const;
  bool CanLevelUp() const;
  bool TryLevelUp();
  void LevelUp();
  void AdSuccess();

  CallbackList OnLevelChange;

 private:
  std::string Key() const;

  bool enableAd;
  int currentLevel;
  GroupUpgradeType upgradeType;
  bool isUseForExercise;
  int maxLevel;
  double price;
  float priceCoef;
  int baseValue;
  float valueCoef;
  std::string name;
  std::string desc;
};
