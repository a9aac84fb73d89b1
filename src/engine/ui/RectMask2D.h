#pragma once

#include "engine/core/Component.h"

namespace engine {

// Clips everything below its object to its rect (axis-aligned on screen), for drawing and for
// pointer hits alike. A scroll view's viewport carries one.
class RectMask2D final : public Component {};

// The same clipping by the object's rect; the object's own graphic shows only with showMaskGraphic.
class Mask final : public Component {
 public:
  bool showMaskGraphic = true;
};

}  // namespace engine
