#pragma once

#include <array>
#include <string_view>

#include "game/tables/EnumText.h"

// The state of one tutorial step. Only Completed survives a restart.
enum class State {
  NotStart = 0,
  Starting = 1,
  Completed = 2,
};

template <>
struct EnumTraits<State> {
  static constexpr std::string_view typeName = "State";
  static constexpr std::array<std::string_view, 3> names = {"NotStart", "Starting", "Completed"};
};
