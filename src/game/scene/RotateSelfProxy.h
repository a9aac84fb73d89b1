#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

// Spins its object about its own axes by Direct * Speed degrees per second (by default clockwise
// on screen). Transforms here turn about z only, so only Direct's z counts.
class RotateSelfProxy : public engine::Component {
 public:
  int Speed = 80;
  engine::Vec3 Direct{0.0f, 0.0f, -1.0f};

  void Update() override;
};
