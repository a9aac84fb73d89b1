#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/render/DamageTracker.h"

namespace engine {

// How much of the output the frames of a run drew again, for the --timing report: a screen that
// starts repainting itself whole every frame shows here without a profiler.
class RedrawShare {
 public:
  // One frame of the loop over an output of `width` x `height` pixels and the areas it drew (they
  // may overlap; a pixel counts once). A frame that was not drawn passes no areas and counts 0 %.
  void AddFrame(std::span<const PixelBox> areas, int width, int height);

  std::int64_t Frames() const { return frames_; }
  double MeanPercent() const;
  double WorstPercent() const { return worst_ * 100.0; }
  // "mean 3.2 %, worst 100.0 % of 540x960": the output size is the last one a frame had.
  std::string Describe() const;

  // Pixels of `output` covered by at least one of `areas`.
  static std::int64_t CoveredPixels(std::span<const PixelBox> areas, const PixelBox& output);

 private:
  std::int64_t frames_ = 0;
  double sum_ = 0.0;
  double worst_ = 0.0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace engine
