#pragma once

#include "engine/render/Affine2.h"
#include "engine/render/DrawList.h"

namespace engine {

// A component that draws in the scene world, beneath the interface (a sprite, a particle
// emitter). The main camera draws them by ascending sorting order, then far to near (larger z
// first), then in creation order. Components under a canvas are left to the interface.
class WorldDrawable {
 public:
  virtual ~WorldDrawable() = default;
  // `worldToScreen` maps world units to reference pixels for the camera drawing.
  virtual void DrawWorld(DrawList& list, const Affine2& worldToScreen) const = 0;
  virtual int WorldSortingOrder() const { return 0; }
};

}  // namespace engine
