#pragma once

#include "engine/core/Math.h"

// Fixed numbers the screens share: the weight and body-measure ranges a person slims through,
// where the weight panel sits, the price colours, and the day of the first person from which each
// feature is shown.
class GameConst {
 public:
  static constexpr float MaxWeight = 100.0f;
  static constexpr float MinWeight = 50.0f;
  static constexpr float MaxB = 37.0f;
  static constexpr float MinB = 30.0f;
  static constexpr float MaxW = 38.0f;
  static constexpr float MinW = 23.0f;
  static constexpr float MaxH = 44.0f;
  static constexpr float MinH = 32.0f;

  static constexpr float WeightDesPosX = 201.0f;
  static constexpr float WeightDesHideX = 600.0f;

  static constexpr int TapCountDay = 2;
  static constexpr int GiftActiveDay = 3;
  static constexpr int AutoClickActiveDay = 5;
  static constexpr int AddEnergyActiveDay = 7;
  static constexpr int DoubleEnergyActiveDay = 9;
  static constexpr int SpinActiveDay = 12;
  static constexpr int DailyRewardActiveDay = 14;

  // Price text of an affordable and of an unaffordable purchase.
  static const engine::Color LightTextColor;
  static const engine::Color GrayTextColor;
};
