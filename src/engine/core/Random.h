#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

// A small deterministic generator (PCG32). The same seed gives the same numbers on every platform,
// which the standard distributions do not promise, so a seeded run replays exactly.
class RandomStream {
 public:
  explicit RandomStream(std::uint64_t seed = 0) { Reseed(seed); }

  void Reseed(std::uint64_t seed);
  std::uint32_t NextUInt();
  // [0, 1)
  float Value();
  // [min, max); min when the range is empty.
  float Range(float min, float max);
  // [min, maxExclusive); min when the range is empty.
  int Range(int min, int maxExclusive);
  // A point of the unit disc, uniformly spread over its area.
  Vec2 InsideUnitCircle();

 private:
  std::uint64_t state_ = 0;
  std::uint64_t increment_ = 1;
};

// The process-wide stream behind gameplay randomness (the prize wheel, particle seeds, coin paths).
// Unseeded it starts from the system's entropy; `--seed N` makes every run replay the same numbers.
// Each run starts the stream again from the seed, so a restarted run draws what a fresh program would.
class Random {
 public:
  static void SetSeed(std::uint64_t seed);
  static std::uint64_t Seed();
  static float Value() { return Shared().Value(); }
  static float Range(float min, float max) { return Shared().Range(min, max); }
  static int Range(int min, int maxExclusive) { return Shared().Range(min, maxExclusive); }
  static Vec2 InsideUnitCircle() { return Shared().InsideUnitCircle(); }
  static std::uint32_t NextUInt() { return Shared().NextUInt(); }
  static RandomStream& Shared();
};

}  // namespace engine
