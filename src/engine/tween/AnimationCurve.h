#pragma once

#include <vector>

namespace engine {

// One point of a curve. Tangents are slopes (value per unit of time) used by smooth curves.
struct CurveKey {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;
};

enum class CurveInterpolation { Linear, Smooth };

// A value over time given by keys: straight lines between keys, or cubic Hermite segments that
// follow the keys' tangents. Outside the keys the curve holds its first or last value. Tweens use
// it as an ease by reading it over its own time span.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  AnimationCurve(std::vector<CurveKey> keys, CurveInterpolation interpolation);

  // A straight line from (t0, v0) to (t1, v1).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  // A smooth S from (t0, v0) to (t1, v1), flat at both ends.
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

  // Inserts a key in time order (a key at an existing time replaces it).
  void AddKey(CurveKey key);
  // Tangents from the neighbouring keys (flat at the ends), for keys authored without them.
  void SmoothTangents();

  float Evaluate(float time) const;
  // Reads the curve at the same share `t` (0..1) of its own span from first to last key.
  float EvaluateNormalized(float t) const;

  const std::vector<CurveKey>& keys() const { return keys_; }
  CurveInterpolation interpolation() const { return interpolation_; }
  void SetInterpolation(CurveInterpolation interpolation) { interpolation_ = interpolation; }
  bool empty() const { return keys_.empty(); }

 private:
  void SortKeys();

  std::vector<CurveKey> keys_;
  CurveInterpolation interpolation_ = CurveInterpolation::Smooth;
};

}  // namespace engine
