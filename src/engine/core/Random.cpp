/*
 * Produces repeatable random numbers from a 64-bit state that each draw advances by a multiply and
 * an add. The float, int and disc helpers all draw through NextUInt, so the number and order of
 * draws decide what later calls return. The shared stream is seeded on first use if no seed was
 * set, and a run reset returns it to that seed.
 */
#include "engine/core/Random.h"

#include <cmath>
#include <numbers>
#include <random>

#include "engine/core/RunReset.h"

namespace engine {
namespace {

constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;

std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

struct SharedState {
  std::uint64_t seed = 0;
  bool seeded = false;
  bool resetRegistered = false;
  RandomStream stream;
};

SharedState& State() {
  static SharedState state;
  return state;
}

std::uint64_t EntropySeed() {
  std::random_device device;
  return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

}  // namespace

void RandomStream::Reseed(std::uint64_t seed) {
  // Spread the seed so that neighbouring seeds give unrelated streams.
  std::uint64_t mix = seed;
  state_ = SplitMix(mix);
  // The increment must be odd for the state to pass through all 2^64 values.
  increment_ = SplitMix(mix) | 1ULL;
  NextUInt();
}

std::uint32_t RandomStream::NextUInt() {
  const std::uint64_t old = state_;
  state_ = old * kMultiplier + increment_;
  // The output comes from the state before the step; its top 5 bits choose the rotation. The mask
  // below keeps the left shift valid when rot is 0, where a shift by 32 would be undefined.
  const auto xorShifted = static_cast<std::uint32_t>(((old >> 18U) ^ old) >> 27U);
  const auto rot = static_cast<std::uint32_t>(old >> 59U);
  return (xorShifted >> rot) | (xorShifted << ((32U - rot) & 31U));
}

float RandomStream::Value() {
  // 24 random bits: every value is exact in a float and strictly below 1.
  return static_cast<float>(NextUInt() >> 8) * (1.0f / 16777216.0f);
}

float RandomStream::Range(float min, float max) {
  // The negated test also catches NaN bounds. An empty range draws nothing, so the stream does not
  // advance.
  if (!(max > min)) return min;
  const float v = min + (max - min) * Value();
  // Rounding can lift the result to max itself, which the range excludes.
  return v < max ? v : min;
}

int RandomStream::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  // Widened first, because the distance between two ints can overflow int. The draw is then
  // scaled: span 6 and draw 2^31 give 3.
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
  return static_cast<int>(min +
                          static_cast<std::int64_t>((static_cast<std::uint64_t>(NextUInt()) * span) >> 32));
}

Vec2 RandomStream::InsideUnitCircle() {
  const float angle = Value() * 2.0f * std::numbers::pi_v<float>;
  // Without the square root, half the points would land within radius 0.5, a quarter of the area.
  const float radius = std::sqrt(Value());
  return {radius * std::cos(angle), radius * std::sin(angle)};
}

void Random::SetSeed(std::uint64_t seed) {
  SharedState& s = State();
  s.seed = seed;
  s.seeded = true;
  s.stream.Reseed(seed);
}

std::uint64_t Random::Seed() {
  // Makes an unseeded stream choose its seed before the seed is read.
  Shared();
  return State().seed;
}

RandomStream& Random::Shared() {
  SharedState& s = State();
  if (!s.seeded) SetSeed(EntropySeed());
  // The hook clears this flag when it runs, so the next use registers it again.
  if (!s.resetRegistered) {
    s.resetRegistered = true;
    RunReset::Register([] {
      SharedState& st = State();
      st.resetRegistered = false;
      st.stream.Reseed(st.seed);
    });
  }
  return s.stream;
}

}  // namespace engine
