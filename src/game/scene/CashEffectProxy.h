#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

// One coin flying along a curve from where it was earned to where it is counted. Positions are
// points of the interface in reference pixels; the curve bulges sideways by a random amount per
// flight. Once it arrives the object hides itself and is handed to `onArrive` for reuse.
class CashEffectProxy : public engine::Component {
 public:
  // Reference pixels of sideways bulge per unit of randomOffset.
  static constexpr float kCurveSpread = 240.0f;

  engine::Vec3 startPos{};
  engine::Vec3 finalPos{};
  // Seconds into the flight; negative while it waits for its turn.
  float curTime = 0.0f;
  float maxTime = 1.0f;
  float progress = 0.0f;
  float randomOffset = 0.0f;
  engine::Vec3 dir{};
  std::function<void(engine::GameObject*)> onArrive;

  void StartFly(engine::Vec3 start, engine::Vec3 final, float delay);
  void Update() override;
  // Moves the flight on by `dt` seconds (Update does this with the frame time).
  void Step(float dt);
  bool IsFlying() const { return flying_; }

 private:
  void ShowCoin(bool show);
  void Place(engine::Vec3 point);

  bool flying_ = false;
};
