#pragma once

#include <array>
#include <string_view>

#include "game/tables/EnumText.h"

// How a reward's amount behaves: a count that changes only when added or used, or seconds that run
// down while the game runs.
enum class RewardCategory {
  Once = 0,
  Time = 1,
};

template <>
struct EnumTraits<RewardCategory> {
  static constexpr std::string_view typeName = "RewardCategory";
  static constexpr std::array<std::string_view, 2> names = {"Once", "Time"};
};
