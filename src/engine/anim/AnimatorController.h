#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationProperties.h"

namespace engine {

enum class KeyInterpolation {
  Linear,
  Step,    // holds each key until the next
  Smooth,  // cubic through the keys, tangents from the neighbours
};

struct AnimationKey {
  float time = 0.0f;
  std::array<float, 4> value{};
  std::string text;  // for text tracks (sprite names); numbers are ignored there
};

// One property of one object over time. `path` names the object below the animator's own
// ("a/b", one name per level; empty: the animator's object).
struct AnimationTrack {
  std::string path;
  std::string property;
  KeyInterpolation interpolation = KeyInterpolation::Linear;
  // Floats per key (1..4); 0 makes a text track, which always steps.
  int components = 1;
  std::vector<AnimationKey> keys;  // in time order

  AnimatedValue Sample(float time) const;
  // The same value for keys in time order, searching from `next`, the key after the one the last
  // sample fell between (playback mostly moves forward a key or none at a time). Updates `next`.
  AnimatedValue SampleFrom(float time, std::size_t& next) const;

 private:
  AnimatedValue Between(std::size_t next, float time) const;
};

struct AnimationClip {
  std::string name;
  float length = 0.0f;  // seconds
  bool loop = true;     // false: holds its last frame
  std::vector<AnimationTrack> tracks;
};

// A part of a blended state: the clip shown when the parameter equals `threshold`.
struct BlendMotion {
  std::string clip;
  float threshold = 0.0f;
};

// A named state: one clip, or a blend of clips along a float parameter (the person's slim and
// heavy variants along "Blend").
struct AnimatorState {
  std::string name;
  std::string clip;
  std::string blendParameter;
  std::vector<BlendMotion> motions;  // sorted by threshold
  float speed = 1.0f;
};

struct AnimatorLayer {
  std::string name;
  std::string defaultState;  // empty: the first state
  std::vector<AnimatorState> states;
};

// What an animator plays: clips, states in layers (a later layer overrides what an earlier one
// animates) and float parameters with their start values. Plain data: built in code or read from
// a template (AnimationJson.h). Shared between animators.
struct AnimatorController {
  std::vector<AnimationClip> clips;
  std::vector<AnimatorLayer> layers;
  std::map<std::string, float, std::less<>> parameters;

  int FindClip(std::string_view name) const;
  int FindState(int layer, std::string_view name) const;
  int DefaultState(int layer) const;
  // Problems a template author should hear about (a state naming a clip that does not exist, ...).
  std::vector<std::string> Problems() const;
  // Keys in time order, lengths covering the keys, motions by threshold.
  void Normalize();
};

}  // namespace engine
