#pragma once

#include <array>
#include <string_view>

#include "game/tables/EnumText.h"

// Whether the free spin waits for the player to run out of spins, or is counting towards the next one.
enum class FreeSpinState {
  Ready = 0,
  Counting = 1,
};

template <>
struct EnumTraits<FreeSpinState> {
  static constexpr std::string_view typeName = "FreeSpinState";
  static constexpr std::array<std::string_view, 2> names = {"Ready", "Counting"};
};
