#pragma once

#include <array>
#include <string_view>

#include "game/tables/EnumText.h"

// The seven shared upgrades; the last four are the income bonuses of the exercise families.
enum class GroupUpgradeType {
  Tap = 0,
  Offline = 1,
  Bonus = 2,
  Stretching = 3,
  Aerobic = 4,
  Anaerobic = 5,
  Shaping = 6,
};

template <>
struct EnumTraits<GroupUpgradeType> {
  static constexpr std::string_view typeName = "GroupUpgradeType";
  static constexpr std::array<std::string_view, 7> names = {"Tap",     "Offline",   "Bonus",  "Stretching",
                                                            "Aerobic", "Anaerobic", "Shaping"};
};
