#pragma once

#include <cstdint>

namespace engine {

// Game time of the current run. Application moves it once per frame; everything else reads it.
// Scaled values follow timeScale (0 freezes them); unscaled values always follow the frame.
class Time {
 public:
  static float DeltaTime() { return static_cast<float>(deltaTime_); }
  static float UnscaledDeltaTime() { return static_cast<float>(unscaledDeltaTime_); }
  // Seconds of scaled game time since the run began.
  static double GameTime() { return time_; }
  static double UnscaledTime() { return unscaledTime_; }
  static float TimeScale() { return timeScale_; }
  // Negative (or not a number) counts as 0.
  static void SetTimeScale(float scale) { timeScale_ = scale >= 0.0f ? scale : 0.0f; }
  static std::int64_t FrameCount() { return frameCount_; }

  // Called by the frame loop only.
  static void BeginFrame(double unscaledDelta);
  static void Reset();

 private:
  static inline double deltaTime_ = 0.0;
  static inline double unscaledDeltaTime_ = 0.0;
  static inline double time_ = 0.0;
  static inline double unscaledTime_ = 0.0;
  static inline float timeScale_ = 1.0f;
  static inline std::int64_t frameCount_ = 0;
};

}  // namespace engine
