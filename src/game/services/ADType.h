#pragma once

#include <array>
#include <string_view>

#include "game/tables/EnumText.h"

// The rewarded-video placements. The member name is also the suffix of the placement's analytics events.
enum class ADType {
  None = 0,
  GeneralUpgrade = 1,
  OffLine = 2,
  DoubleEnergy = 3,
  AddEnergy = 4,
  AutoClick = 5,
  Gift = 6,
  Sign = 7,
  FreeSpin = 8,
  SpinDoubleGet = 9,
  DayUp = 10,
};

template <>
struct EnumTraits<ADType> {
  static constexpr std::string_view typeName = "ADType";
  static constexpr std::array<std::string_view, 11> names = {
      "None", "GeneralUpgrade", "OffLine",  "DoubleEnergy",  "AddEnergy", "AutoClick",
      "Gift", "Sign",           "FreeSpin", "SpinDoubleGet", "DayUp"};
};
