#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

// A short sideways shake of an interface control: "no" without words, for a tap that cannot be
// done. A new shake starts again from the control's resting place, so quick taps never walk it
// away; disabling the control puts it back at rest.
class ShakeProxy : public engine::Component {
 public:
  static constexpr float kSeconds = 0.28f;
  // Reference pixels of the first swing; the swings after it die away.
  float amplitude = 14.0f;

  void Play();
  void OnDisable() override;

 private:
  void Settle();

  engine::Sequence seq_;
  engine::Vec2 rest_{};
  bool shaking_ = false;
};
