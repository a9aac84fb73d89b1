#include "game/economy/GroupUpgradesData.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Log.h"
#include "game/economy/CurrencyMgr.h"
#include "game/economy/EconomyKey.h"
#include "game/frame/Send.h"
#include "game/services/AdMediator.h"
#include "game/store/LocalDataBuffer.h"

namespace {

// A power in single precision: worked out in double and rounded once to float.
float PowerOf(float base, int exponent) {
  return static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(exponent)));
}

}  // namespace

GroupUpgradesData::GroupUpgradesData(GroupUpgradeType type, int defaultLevel, int maxLevel, double price,
                                     float priceCoef, int baseValue, float valueCoef, std::string name,
                                     std::string desc, bool enableAd, bool useForExercise)
    : enableAd(enableAd),
      currentLevel(defaultLevel),
      upgradeType(type),
      isUseForExercise(useForExercise),
      maxLevel(maxLevel),
      price(price),
      priceCoef(priceCoef),
      baseValue(baseValue),
      valueCoef(valueCoef),
      name(std::move(name)),
      desc(std::move(desc)) {
  const int stored = LocalDataBuffer::GetInt(Key(), defaultLevel);
  currentLevel = std::max(stored, 0);
  if (currentLevel != stored) {
    // A level above the maximum is kept (it counts as the maximum); one below zero cannot be.
    engine::Log::Error("the stored level " + std::to_string(stored) + " of the group upgrade " +
                       EnumName(upgradeType) + " is out of range; it reads as " +
                       std::to_string(currentLevel));
  }
}

std::string GroupUpgradesData::Key() const {
  return EconomyKey(LevelKey, EnumName(upgradeType));
}

void GroupUpgradesData::SetCurrentLevel(int value) {
  currentLevel = value;
  LocalDataBuffer::SetInt(Key(), value);
  OnLevelChange.Invoke();
  Send::SendMsg(SendType::GroupsLevelChange, Payload{this});
}

float GroupUpgradesData::GetValue(int level) const {
  // The bonus grows as a power of the level: past the maximum (a damaged save) it would become
  // infinite, so it stops there.
  return PowerOf(valueCoef, std::min(level, maxLevel) - 1) * static_cast<float>(baseValue);
}

double GroupUpgradesData::GetValueAdd() const {
  if (IsMaxLevel()) return 0.0;  // nothing more to add; also keeps a stored INT_MAX from overflowing
  return static_cast<double>(GetValue(currentLevel + 1) - GetValue(currentLevel));
}

double GroupUpgradesData::GetCost() const {
  return price * static_cast<double>(PowerOf(priceCoef, currentLevel - 1));
}

bool GroupUpgradesData::IsAdLevel() const {
  return enableAd && currentLevel >= 3 && currentLevel % 3 == 0;
}

bool GroupUpgradesData::CanLevelUp() const {
  if (IsMaxLevel()) return false;
  if (IsAdLevel()) return AdMediator::Instance().IsReadyReward();
  return CurrencyMgr::Instance().IsCanMinusGold(GetCost());
}

bool GroupUpgradesData::TryLevelUp() {
  if (IsMaxLevel()) return false;
  if (!IsAdLevel()) {
    CurrencyMgr& currency = CurrencyMgr::Instance();
    const double cost = GetCost();
    if (!currency.IsCanMinusGold(cost) || !currency.MinusGold(cost)) return false;
    SetCurrentLevel(currentLevel + 1);
    return true;
  }
  AdMediator& ads = AdMediator::Instance();
  if (!ads.IsReadyReward()) return false;
  ads.ShowReward(ADType::GeneralUpgrade, [this] { AdSuccess(); }, {});
  return true;
}

void GroupUpgradesData::LevelUp() {
  SetCurrentLevel(currentLevel + 1);
}

void GroupUpgradesData::AdSuccess() {
  SetCurrentLevel(currentLevel + 1);
}
