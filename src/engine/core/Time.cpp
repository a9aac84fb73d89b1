/*
 * Advances the static game clocks once per frame, counting a negative frame as zero, and sets them
 * back to their starting values on Reset.
 */
#include "engine/core/Time.h"

namespace engine {

void Time::BeginFrame(double unscaledDelta) {
  if (unscaledDelta < 0.0) unscaledDelta = 0.0;
  unscaledDeltaTime_ = unscaledDelta;
  deltaTime_ = unscaledDelta * timeScale_;
  unscaledTime_ += unscaledDeltaTime_;
  time_ += deltaTime_;
  ++frameCount_;
}

void Time::Reset() {
  deltaTime_ = 0.0;
  unscaledDeltaTime_ = 0.0;
  time_ = 0.0;
  unscaledTime_ = 0.0;
  timeScale_ = 1.0f;
  frameCount_ = 0;
}

}  // namespace engine
