#pragma once

#include <array>
#include <string_view>

#include "game/tables/EnumText.h"

// The nine exercises every person trains on, in the order they open up.
enum class ExercisesType {
  WarmUp = 0,
  Stepper = 1,
  Dumbbell = 2,
  ThinWaist = 3,
  WallPulley = 4,
  Treadmill = 5,
  JumpRope = 6,
  Squat = 7,
  Yoga = 8,
};

template <>
struct EnumTraits<ExercisesType> {
  static constexpr std::string_view typeName = "ExercisesType";
  static constexpr std::array<std::string_view, 9> names = {
      "WarmUp", "Stepper", "Dumbbell", "ThinWaist", "WallPulley", "Treadmill", "JumpRope", "Squat", "Yoga"};
};
