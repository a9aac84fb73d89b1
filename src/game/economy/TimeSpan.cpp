#include "game/economy/TimeSpan.h"

#include <algorithm>
#include <cmath>

TimeSpan TimeSpan::FromSeconds(double seconds) {
  if (std::isnan(seconds)) return TimeSpan();
  // Far beyond any countdown; keeps the millisecond count inside its integer range.
  constexpr double kLimit = 9.0e15;
  const double milliseconds = std::clamp(seconds * 1000.0, -kLimit, kLimit);
  return TimeSpan(std::llround(milliseconds));
}
