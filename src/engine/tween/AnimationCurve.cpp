/*
 * Builds and samples a curve through timed keys. The constructor and AddKey both end in SortKeys,
 * which leaves the times strictly increasing; Evaluate needs that to find a segment by binary
 * search and to divide by its length. SmoothTangents runs only on request, so keys added after it
 * keep the tangents they came with.
 */
#include "engine/tween/AnimationCurve.h"

#include <algorithm>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<CurveKey> keys, CurveInterpolation interpolation)
    : keys_(std::move(keys)), interpolation_(interpolation) {
  SortKeys();
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  return AnimationCurve({{t0, v0}, {t1, v1}}, CurveInterpolation::Linear);
}

// Both keys keep zero tangents, so the segment follows 3s² - 2s³: a quarter of the way in time
// gives 0.15625 of the rise.
AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve({{t0, v0}, {t1, v1}}, CurveInterpolation::Smooth);
}

void AnimationCurve::SortKeys() {
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
  // Two keys at one time would make a zero-length segment; the later one wins.
  auto last = std::unique(keys_.rbegin(), keys_.rend(),
                          [](const CurveKey& a, const CurveKey& b) { return a.time == b.time; });
  // Running unique backwards packs the kept keys at the end, so the leftovers are erased from the
  // front.
  keys_.erase(keys_.begin(), last.base());
}

void AnimationCurve::AddKey(CurveKey key) {
  keys_.push_back(key);
  SortKeys();
}

void AnimationCurve::SmoothTangents() {
  const std::size_t n = keys_.size();
  for (std::size_t i = 0; i < n; ++i) {
    float slope = 0.0f;
    if (i > 0 && i + 1 < n) {
      // Slope across both neighbours: for (0, 0), (1, 2), (4, 8) the middle key gets (8 - 0) / (4
      // - 0) = 2.
      slope = (keys_[i + 1].value - keys_[i - 1].value) / (keys_[i + 1].time - keys_[i - 1].time);
    }
    keys_[i].inTangent = slope;
    keys_[i].outTangent = slope;
  }
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const CurveKey& k) { return t < k.time; });
  // A number that passes both end checks lies strictly between the first and last key, so both
  // neighbours exist.
  const CurveKey& b = *next;
  const CurveKey& a = *(next - 1);
  const float span = b.time - a.time;
  const float s = (time - a.time) / span;
  if (interpolation_ == CurveInterpolation::Linear) return a.value + (b.value - a.value) * s;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  const float h10 = s3 - 2.0f * s2 + s;
  const float h01 = -2.0f * s3 + 3.0f * s2;
  const float h11 = s3 - s2;
  // Tangents are slopes per unit of time but s runs from 0 to 1, hence the factor span.
  return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

float AnimationCurve::EvaluateNormalized(float t) const {
  // Without keys the progress passes through unchanged and unclamped.
  if (keys_.empty()) return t;
  const float start = keys_.front().time;
  const float end = keys_.back().time;
  return Evaluate(start + (end - start) * std::clamp(t, 0.0f, 1.0f));
}

}  // namespace engine
