#pragma once

#include <array>
#include <string_view>

#include "game/tables/EnumText.h"

// One day of the sign-in calendar: claimable today, claimed in this cycle, or not yet reachable.
enum class SignState {
  CanSign = 0,
  Signed = 1,
  SignLock = 2,
};

template <>
struct EnumTraits<SignState> {
  static constexpr std::string_view typeName = "SignState";
  static constexpr std::array<std::string_view, 3> names = {"CanSign", "Signed", "SignLock"};
};
