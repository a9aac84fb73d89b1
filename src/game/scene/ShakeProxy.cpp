/*
 * Plays a short, fading sideways shake as a tween sequence around a remembered rest position.
 * Replaying or disabling midway first returns the object to that position.
 */
#include "game/scene/ShakeProxy.h"

#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

void ShakeProxy::Play() {
  engine::Transform* rect = transform();
  // During a shake the current position is off centre, so the old rest_ is kept; reading it again
  // would make the object drift.
  if (shaking_) {
    Settle();
  } else {
    rest_ = rect->anchoredPosition;
  }
  shaking_ = true;
  // Swings left and right, each smaller than the last, ending where it began.
  const float swings[] = {1.0f, -0.8f, 0.55f, -0.3f, 0.0f};
  constexpr int kSwings = static_cast<int>(sizeof(swings) / sizeof(swings[0]));
  seq_ = engine::Tweens::Sequence();
  seq_.SetTarget(this);
  for (float swing : swings) {
    // With rest_.x 100 and amplitude 10 the stops are 110, 92, 105.5, 97 and 100, sharing kSeconds
    // equally.
    seq_.Append(engine::Tweens::AnchorPosX(rect, rest_.x + swing * amplitude, kSeconds / kSwings)
                    .SetEase(engine::Ease::Linear));
  }
  seq_.OnComplete([this] { shaking_ = false; });
}

void ShakeProxy::OnDisable() {
  if (shaking_) Settle();
  shaking_ = false;
}

void ShakeProxy::Settle() {
  // The sequence is killed first so that it cannot move the object again after the reset.
  seq_.Kill();
  transform()->anchoredPosition = rest_;
}
