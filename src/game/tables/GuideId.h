/*
 * Gives each tutorial step a fixed number and a text name, so the EnumText.h helpers can convert
 * between them.
 */
#pragma once

#include <array>
#include <string_view>

#include "game/tables/EnumText.h"

// The tutorial's steps, in the order a player meets them.
enum class GuideId {
  Energy = 0,
  WarmUp = 1,
  UpgradeCount = 2,
  Gift = 3,
  UpgradeToGroup = 4,
  GroupUpgrade = 5,
  UpgradeToCommon = 6,
  AutoClick = 7,
  AddEnergy = 8,
  DoubleEnergy = 9,
  Spin = 10,
  Daily = 11,
};

template <>
struct EnumTraits<GuideId> {
  static constexpr std::string_view typeName = "GuideId";
  // Names are found by position, so the order must match the values: index 8 gives AddEnergy.
  static constexpr std::array<std::string_view, 12> names = {
      "Energy",          "WarmUp",    "UpgradeCount", "Gift",         "UpgradeToGroup", "GroupUpgrade",
      "UpgradeToCommon", "AutoClick", "AddEnergy",    "DoubleEnergy", "Spin",           "Daily"};
};
