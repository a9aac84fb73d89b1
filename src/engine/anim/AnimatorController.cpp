/*
 * Samples keyed tracks at a time, and looks up, checks and tidies the clips and states an animator
 * plays. Both samplers clamp outside the keys, find the key after the time and hand its index to
 * one interpolator, so they agree on ordered keys. Their searches rely on the time order that
 * Normalize sets up, so it has to run before sampling when keys may be unsorted. The name lookups
 * return -1 for no match, which Problems turns into messages without changing the data.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>

namespace engine {
namespace {

AnimatedValue ValueOf(const AnimationTrack& track, const AnimationKey& key) {
  AnimatedValue out;
  out.count = track.components;
  out.v = key.value;
  out.text = key.text;
  return out;
}

// Slope of one channel at key i from its neighbours (flat at the ends).
float Slope(const std::vector<AnimationKey>& keys, std::size_t i, int channel) {
  // Central difference in value per second: neighbours at times 1 and 3 with values 10 and 20 give
  // 5. Neighbours sharing one time give 0 instead of a division by zero.
  if (i == 0 || i + 1 >= keys.size()) return 0.0f;
  const float span = keys[i + 1].time - keys[i - 1].time;
  return span > 0.0f ? (keys[i + 1].value[channel] - keys[i - 1].value[channel]) / span : 0.0f;
}

}  // namespace

AnimatedValue AnimationTrack::Sample(float time) const {
  if (keys.empty()) return AnimatedValue{{}, components, {}};
  if (time <= keys.front().time) return ValueOf(*this, keys.front());
  if (time >= keys.back().time) return ValueOf(*this, keys.back());
  // Finds the first key strictly later than the time. With keys at 0, 1 and 2, time 1 gives index
  // 2, so key 1 is the left end at fraction 0. The two clamps above keep the index between 1 and
  // the last key.
  auto next = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const AnimationKey& k) { return t < k.time; });
  return Between(static_cast<std::size_t>(next - keys.begin()), time);
}

AnimatedValue AnimationTrack::SampleFrom(float time, std::size_t& next) const {
  if (keys.empty()) return AnimatedValue{{}, components, {}};
  if (time <= keys.front().time) return ValueOf(*this, keys.front());
  if (time >= keys.back().time) return ValueOf(*this, keys.back());
  std::size_t i1 = next;
  // The remembered index serves only if the key before it is not later than the time. A fresh 0,
  // or a jump back such as a loop restart, takes the binary search instead.
  if (i1 == 0 || i1 >= keys.size() || !(keys[i1 - 1].time <= time)) {
    i1 =
        static_cast<std::size_t>(std::upper_bound(keys.begin(), keys.end(), time,
                                                  [](float t, const AnimationKey& k) { return t < k.time; }) -
                                 keys.begin());
  } else {
    // Stops before the last key: time is below it.
    while (!(time < keys[i1].time)) ++i1;
  }
  next = i1;
  return Between(i1, time);
}

AnimatedValue AnimationTrack::Between(std::size_t i1, float time) const {
  const std::size_t i0 = i1 - 1;
  const AnimationKey& a = keys[i0];
  const AnimationKey& b = keys[i1];
  if (components == 0 || interpolation == KeyInterpolation::Step) return ValueOf(*this, a);
  const float span = b.time - a.time;
  // Keys at 1 and 3 sampled at 1.5 give 0.25, so a linear track from 10 to 20 reads 12.5.
  const float s = span > 0.0f ? (time - a.time) / span : 1.0f;
  AnimatedValue out = ValueOf(*this, a);
  for (int c = 0; c < components && c < 4; ++c) {
    if (interpolation == KeyInterpolation::Linear) {
      out.v[c] = a.value[c] + (b.value[c] - a.value[c]) * s;
      continue;
    }
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Cubic Hermite sum. Slopes are per second, so the span turns them into change per whole
    // interval. At s = 0 the weights are 1, 0, 0, 0 and at s = 1 they are 0, 0, 1, 0, so the curve
    // meets both keys.
    out.v[c] = (2 * s3 - 3 * s2 + 1) * a.value[c] + (s3 - 2 * s2 + s) * span * Slope(keys, i0, c) +
               (-2 * s3 + 3 * s2) * b.value[c] + (s3 - s2) * span * Slope(keys, i1, c);
  }
  return out;
}

int AnimatorController::FindClip(std::string_view name) const {
  for (std::size_t i = 0; i < clips.size(); ++i) {
    if (clips[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

int AnimatorController::FindState(int layer, std::string_view name) const {
  if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
  const auto& states = layers[static_cast<std::size_t>(layer)].states;
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (states[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

int AnimatorController::DefaultState(int layer) const {
  if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
  const AnimatorLayer& l = layers[static_cast<std::size_t>(layer)];
  if (l.states.empty()) return -1;
  // A default name that matches no state falls back to state 0, just as an empty name does.
  const int named = l.defaultState.empty() ? -1 : FindState(layer, l.defaultState);
  return named >= 0 ? named : 0;
}

std::vector<std::string> AnimatorController::Problems() const {
  std::vector<std::string> problems;
  for (std::size_t li = 0; li < layers.size(); ++li) {
    const AnimatorLayer& layer = layers[li];
    if (!layer.defaultState.empty() && FindState(static_cast<int>(li), layer.defaultState) < 0) {
      problems.push_back("layer '" + layer.name + "' starts in the unknown state '" + layer.defaultState +
                         "'");
    }
    for (const AnimatorState& state : layer.states) {
      if (!state.clip.empty() && FindClip(state.clip) < 0) {
        problems.push_back("state '" + state.name + "' plays the unknown clip '" + state.clip + "'");
      }
      for (const BlendMotion& m : state.motions) {
        if (FindClip(m.clip) < 0) {
          problems.push_back("state '" + state.name + "' blends the unknown clip '" + m.clip + "'");
        }
      }
      if (!state.motions.empty() && state.blendParameter.empty()) {
        problems.push_back("state '" + state.name + "' blends clips but names no parameter");
      }
    }
  }
  return problems;
}

void AnimatorController::Normalize() {
  for (AnimationClip& clip : clips) {
    float last = 0.0f;
    for (AnimationTrack& track : clip.tracks) {
      // Stable, so two keys at one time inside a track keep their order and make a jump: the first
      // is approached, the second holds from that time on.
      std::stable_sort(track.keys.begin(), track.keys.end(),
                       [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
      track.components = std::clamp(track.components, 0, 4);
      if (!track.keys.empty()) last = std::max(last, track.keys.back().time);
    }
    // Only a length of zero or less is derived: tracks ending at 1.5 and 2 give 2. A positive
    // length stays as given.
    if (clip.length <= 0.0f) clip.length = last;
  }
  for (AnimatorLayer& layer : layers) {
    for (AnimatorState& state : layer.states) {
      std::stable_sort(state.motions.begin(), state.motions.end(),
                       [](const BlendMotion& a, const BlendMotion& b) { return a.threshold < b.threshold; });
    }
  }
}

}  // namespace engine
