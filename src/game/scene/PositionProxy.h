#pragma once

#include "engine/core/Component.h"

// Starts its object unrotated in world space whatever its parent's rotation; later turns of the
// parent are not undone unless Adjust is called again. No template uses it today.
class PositionProxy : public engine::Component {
 public:
  void Awake() override { Adjust(); }
  void Adjust();
};
