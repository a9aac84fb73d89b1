#pragma once

#include <array>
#include <string_view>

#include "game/tables/EnumText.h"

// How many levels one press of an exercise's buy button buys: one, ten, or as many as the gold
// covers (within the day's target and the cap).
enum class UpgradeCount {
  One = 0,
  Ten = 1,
  Max = 2,
};

template <>
struct EnumTraits<UpgradeCount> {
  static constexpr std::string_view typeName = "UpgradeCount";
  static constexpr std::array<std::string_view, 3> names = {"One", "Ten", "Max"};
};
