#pragma once

#include "engine/core/Component.h"

// On a screen as wide as a tablet's (width at least 0.7 of the height) the interface scales with
// the height, so nothing is cut off at the top or bottom. Once, when it starts.
class IpadFit : public engine::Component {
 public:
  static constexpr float kTabletAspect = 0.7f;

  void Start() override;
  void Fit(float screenWidth, float screenHeight);
};
