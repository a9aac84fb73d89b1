#pragma once

#include <cstddef>
#include <limits>
#include <optional>

namespace engine {

// Decides how many leading commands of the frames (the backdrop: background, scene, still
// panels) are worth keeping drawn in a layer of their own, so that redrawing a changed area copies
// them instead of drawing every one of them again. Those that stayed the same for a while are
// taken; what changes every frame or two is left to be drawn.
class BackdropPlan {
 public:
  // Frames a prefix must stay unchanged before it is worth a layer.
  static constexpr int kSettleFrames = 30;

  // After each frame: how many leading commands were as in the frame before (none known: the
  // frame was drawn whole without comparing, which starts the watch again).
  void Observe(std::optional<std::size_t> unchangedPrefix);
  // How many leading commands to keep in a layer now; 0 while none has settled.
  std::size_t Settled() const;
  // The layer was made or dropped: watch afresh.
  void Reset();

 private:
  std::size_t prefix_ = std::numeric_limits<std::size_t>::max();
  int frames_ = 0;
};

}  // namespace engine
