#pragma once

#include <array>
#include <string_view>

#include "game/tables/EnumText.h"

// One gift of the daily chain: waiting for its turn, counting down, claimable, claimed.
enum class GiftState {
  Ready = 0,
  ReducingTime = 1,
  CanTaken = 2,
  Taken = 3,
};

template <>
struct EnumTraits<GiftState> {
  static constexpr std::string_view typeName = "GiftState";
  static constexpr std::array<std::string_view, 4> names = {"Ready", "ReducingTime", "CanTaken", "Taken"};
};
