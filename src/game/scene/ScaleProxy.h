#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

// Pulses its object's scale between minScale and maxScale at `speed` scale units per second,
// starting from the scale it had and growing first.
class ScaleProxy : public engine::Component {
 public:
  float maxScale = 1.0f;
  float minScale = 1.0f;
  float speed = 1.0f;
  float timer = 0.0f;
  bool isScale = true;
  engine::Vec3 local{1.0f, 1.0f, 1.0f};

  void Awake() override;
  void Update() override;
};
