/*
 * Tracks the smallest unchanged prefix since the last reset and reports it after enough compared
 * frames.
 */
#include "engine/render/BackdropPlan.h"

#include <algorithm>

namespace engine {

void BackdropPlan::Observe(std::optional<std::size_t> unchangedPrefix) {
  if (!unchangedPrefix) {
    Reset();
    return;
  }
  // Prefixes of 40, 12 and 40 leave 12 until Reset.
  prefix_ = std::min(prefix_, *unchangedPrefix);
  if (frames_ < kSettleFrames) ++frames_;
}

std::size_t BackdropPlan::Settled() const {
  if (frames_ < kSettleFrames || prefix_ == std::numeric_limits<std::size_t>::max()) return 0;
  return prefix_;
}

void BackdropPlan::Reset() {
  prefix_ = std::numeric_limits<std::size_t>::max();
  frames_ = 0;
}

}  // namespace engine
