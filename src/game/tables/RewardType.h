#pragma once

#include <array>
#include <string_view>

#include "game/tables/EnumText.h"

// What a non-gold reward gives: seconds of income at once, spins, or minutes of a boost.
enum class RewardType {
  AddEnergy = 0,
  Spin = 1,
  AutoClick = 2,
  DoubleEnergy = 3,
};

template <>
struct EnumTraits<RewardType> {
  static constexpr std::string_view typeName = "RewardType";
  static constexpr std::array<std::string_view, 4> names = {"AddEnergy", "Spin", "AutoClick", "DoubleEnergy"};
};
