#pragma once

#include "engine/core/Component.h"

// Starts its object unrotated in world space whatever its parent's rotation; later turns of the
// parent are not undone unless Adjust is called again.
class PositionProxy : public engine::Component {
 public:
  void Awake() override { Adjust(); }
  void Adjust();
};
