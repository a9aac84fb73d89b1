#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "engine/render/RedrawShare.h"

namespace engine {

// Keeps a window's frames at a steady rate by sleeping until each frame is due. Vsync is not
// trusted as a clock (some drivers ignore it, a virtual display has none), so this is what stops
// an idle game from spinning a core. A frame that runs late resets the schedule instead of
// hurrying to catch up.
class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FramePacer(double framesPerSecond = 60.0) { SetFrameRate(framesPerSecond); }
  void SetFrameRate(double framesPerSecond);
  double FramePeriod() const { return period_; }

  // Sleeps until the next frame is due; returns the seconds since the previous frame began
  // (the nominal period for the very first frame).
  double Wait();

 private:
  double period_ = 1.0 / 60.0;
  Clock::time_point due_{};
  Clock::time_point previous_{};
  bool started_ = false;
};

// What a run of frames cost, for the --timing report.
struct FrameTiming {
  // Program start to the first frame on screen; negative when none was shown.
  double firstFrameSeconds = -1.0;
  std::int64_t frames = 0;
  // Work of one frame (events, updates, drawing), without the wait for the next.
  double meanFrameMs = 0.0;
  double worstFrameMs = 0.0;
  // Start of one frame to the start of the next.
  double meanIntervalMs = 0.0;
  double worstIntervalMs = 0.0;
  // Share of the output's pixels each frame drew again.
  RedrawShare redrawn;

  // One line, e.g. "first frame after 0.412 s; 600 frames; frame time mean 1.23 ms, worst 8.90 ms;
  // frame interval mean 16.67 ms, worst 17.80 ms".
  std::string Describe() const;
};

// Accumulates FrameTiming as frames run.
class FrameTimer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FrameTimer(Clock::time_point programStart) : programStart_(programStart) {}
  void FrameBegan(double intervalSeconds);
  void WorkEnded(double workSeconds);
  void FramePresented();
  // What one frame of the loop drew again (none when it was not drawn).
  void FrameRedrawn(std::span<const PixelBox> areas, int width, int height) {
    redrawn_.AddFrame(areas, width, height);
  }
  FrameTiming Result() const;

 private:
  Clock::time_point programStart_;
  double firstFrame_ = -1.0;
  std::int64_t frames_ = 0;
  std::int64_t worked_ = 0;
  double workSum_ = 0.0;
  double workWorst_ = 0.0;
  double intervalSum_ = 0.0;
  double intervalWorst_ = 0.0;
  RedrawShare redrawn_;
};

}  // namespace engine
