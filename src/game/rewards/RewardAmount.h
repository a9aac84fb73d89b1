#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/Log.h"

// A table reward's value times the claim's multiplier (1 plain, 2 after an advertisement), kept
// inside int: a value too large for that is cut to the largest amount instead of wrapping round.
inline int MultipliedRewardValue(int times, int value) {
  const std::int64_t amount = static_cast<std::int64_t>(times) * value;
  constexpr std::int64_t most = std::numeric_limits<int>::max();
  constexpr std::int64_t least = std::numeric_limits<int>::min();
  if (amount <= most && amount >= least) return static_cast<int>(amount);
  engine::Log::Error("reward of " + std::to_string(times) + " x " + std::to_string(value) +
                     " is out of range; it is cut to the largest amount");
  return static_cast<int>(amount > most ? most : least);
}
