/*
 * Plays the states of an animator controller and writes the sampled values to the animated
 * objects. SetController turns the tracks into numbered bindings shared between clips and prepares
 * a cursor for each track. Advance then moves each layer's playback and fade on, and ApplyPose
 * samples the clips and writes the result. It first tries a stored plan that leads straight from
 * cursors to targets; when a fade, a missing target or an unsuitable track rules that out, the
 * layers are combined into a pose and written binding by binding. Both ways keep the same
 * arithmetic, so changing between them does not shift a value.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/BitCast.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

// At most two motions of a 1D blend carry weight: the two around the parameter.
struct MotionWeights {
  // Only the first `count` entries mean anything; -1 marks an unused index.
  int index[2] = {-1, -1};
  float weight[2] = {0.0f, 0.0f};
  int count = 0;
};

// Relies on thresholds in ascending order and clamps a parameter outside them to the end motion.
// With thresholds 0, 1 and 3 and a parameter of 1.5, the loop stops at i = 1: the span is 2, f is
// 0.25, and motions 1 and 2 get 0.75 and 0.25. Without motions the count is 0, so callers sample
// nothing.
MotionWeights WeighMotions(const AnimatorState& state, float parameter) {
  MotionWeights out;
  const auto& m = state.motions;
  if (m.empty()) return out;
  if (m.size() == 1 || parameter <= m.front().threshold) {
    out = {{0, -1}, {1.0f, 0.0f}, 1};
    return out;
  }
  if (parameter >= m.back().threshold) {
    out = {{static_cast<int>(m.size()) - 1, -1}, {1.0f, 0.0f}, 1};
    return out;
  }
  for (std::size_t i = 0; i + 1 < m.size(); ++i) {
    if (parameter < m[i + 1].threshold) {
      const float span = m[i + 1].threshold - m[i].threshold;
      const float f = span > 0.0f ? (parameter - m[i].threshold) / span : 1.0f;
      out = {{static_cast<int>(i), static_cast<int>(i) + 1}, {1.0f - f, f}, 2};
      return out;
    }
  }
  // A parameter that is not a number fails every comparison above and ends here with no motion at
  // all.
  return out;
}

// Compares the bits of the floats, not their values: 0 and -0 count as different, while a NaN
// equals one with the same bits.
bool SameKeyValue(const AnimationKey& a, const AnimationKey& b) {
  return std::memcmp(a.value.data(), b.value.data(), sizeof(float) * a.value.size()) == 0 && a.text == b.text;
}

// Whether a track in time order samples to its first key's value at every time. A linear blend of
// two equal keys gives a + 0, which is a itself unless a is -0, infinite or not a number; a smooth
// blend can round, so only its single key counts.
bool SamplesConstant(const AnimationTrack& track) {
  const auto& keys = track.keys;
  if (keys.empty()) return false;
  if (keys.size() == 1) return true;
  // A text track (no components) has nothing to blend, so the rounding of a smooth blend does not
  // concern it and its keys are compared like the others.
  if (track.interpolation == KeyInterpolation::Smooth && track.components != 0) return false;
  for (const AnimationKey& key : keys) {
    if (!SameKeyValue(key, keys.front())) return false;
  }
  if (track.interpolation == KeyInterpolation::Linear) {
    for (int c = 0; c < track.components && c < 4; ++c) {
      const float v = keys.front().value[static_cast<std::size_t>(c)];
      // -0 + 0 gives +0, and an infinite value minus itself gives NaN, so for such keys the blend
      // would not return the key's own value.
      if (!std::isfinite(v) || (v == 0.0f && std::signbit(v))) return false;
    }
  }
  return true;
}

// Times far from overflow keep every blend factor between keys a plain number.
bool KeysInOrder(const AnimationTrack& track) {
  for (std::size_t i = 0; i < track.keys.size(); ++i) {
    const float t = track.keys[i].time;
    // Written as a negated comparison so that a NaN time is refused as well.
    if (!(std::fabs(t) <= 1e30f)) return false;
    if (i > 0 && t < track.keys[i - 1].time) return false;
  }
  return true;
}

// The slope a smooth track gives key i of channel 0 from its neighbours (flat at the ends), as
// AnimationTrack's sampling works it out.
float SmoothSlope(const std::vector<AnimationKey>& keys, std::size_t i) {
  if (i == 0 || i + 1 >= keys.size()) return 0.0f;
  const float span = keys[i + 1].time - keys[i - 1].time;
  // With neighbours at times 0 and 2 holding 1 and 5, the slope is (5 - 1) / 2 = 2 per unit of
  // time. Neighbours at the same time give a flat slope instead of a division by zero.
  return span > 0.0f ? (keys[i + 1].value[0] - keys[i - 1].value[0]) / span : 0.0f;
}

// std::fmod(x, 1.0) without the library call for the usual positive time: below 2^53 the whole
// part is x truncated, and x minus it is exact (the two are within a factor of two), as fmod is.
double LoopFraction(double x) {
  // 2.75 gives 0.75. Zero, negative and very large times take the library call, as does NaN.
  if (x > 0.0 && x < 9007199254740992.0) return x - static_cast<double>(static_cast<std::int64_t>(x));
  return std::fmod(x, 1.0);
}

}  // namespace

// Sorts a track into one of three kinds, which the samplers test in turn. A constant track has its
// value taken once, here. A track of one changing number gets a compact copy of its keys in
// `numbers`. The rest leave `numbers` empty and are sampled through the track itself, from a
// remembered key when the keys are in time order.
Animator::TrackCursor Animator::CursorFor(const AnimationTrack& track) {
  TrackCursor cursor;
  cursor.inOrder = KeysInOrder(track);
  cursor.constant = cursor.inOrder && SamplesConstant(track);
  if (cursor.constant) cursor.value = track.Sample(track.keys.front().time);
  cursor.constantNumber = cursor.constant && track.components == 1;
  cursor.interpolation = track.interpolation;
  // SampleNumber reads the first and last entries without checking, so `numbers` must be either
  // empty or hold at least two keys in time order.
  if (cursor.inOrder && !cursor.constant && track.components == 1 && track.keys.size() >= 2) {
    for (std::size_t i = 0; i < track.keys.size(); ++i) {
      const AnimationKey& key = track.keys[i];
      const float slope = track.interpolation == KeyInterpolation::Smooth ? SmoothSlope(track.keys, i) : 0.0f;
      // The span to the next key, as sampling between the two would work it out (none after the last).
      const float span = i + 1 < track.keys.size() ? track.keys[i + 1].time - key.time : 0.0f;
      cursor.numbers.push_back({key.time, key.value[0], slope, span});
    }
  }
  return cursor;
}

// In line where the pose is written: called for most tracks of every frame.
[[gnu::always_inline]] inline float Animator::SampleNumber(TrackCursor& cursor, float t, SpanBasis* shared) {
  const NumberKey* const keys = cursor.numbers.data();
  const std::size_t count = cursor.numbers.size();
  // `next` is the index of the key that ends the span used last. When it is 0, i1 - 1 wraps round
  // to the largest size_t, so the range test below fails before keys[i1 - 1] is read.
  std::size_t i1 = cursor.next;
  // Most frames fall between the same two keys as the frame before: past the first key (at it,
  // its value is taken as it is) and below one that is not past the last, where the searches
  // below would stop too.
  const bool sameSpan = i1 - 1 < count - 1 && keys[0].time < t && keys[i1 - 1].time <= t && t < keys[i1].time;
  if (!sameSpan) {
    // Outside the keys the end values hold. Past these two lines t lies strictly between the first
    // and last key times, which both searches below rely on to stay within the array.
    if (t <= keys[0].time) return keys[0].value;
    if (t >= keys[count - 1].time) return keys[count - 1].value;
    // Time went back, as when a loop starts over, or no span is remembered yet: search from
    // scratch. With keys at 0, 1, 2 and 4 and t = 2.5, upper_bound gives index 3, so the span runs
    // from the key at 2 to the key at 4.
    if (i1 == 0 || i1 >= count || !(keys[i1 - 1].time <= t)) {
      i1 = static_cast<std::size_t>(
          std::upper_bound(keys, keys + count, t,
                           [](float time, const NumberKey& k) { return time < k.time; }) -
          keys);
    } else {
      // Stops before the last key: t is below it.
      while (!(t < keys[i1].time)) ++i1;
    }
    // Stored for the next call, which at a normal frame rate tends to fall in the same span or the
    // one after.
    cursor.next = i1;
  }
  const NumberKey& a = keys[i1 - 1];
  const NumberKey& b = keys[i1];
  // A step track holds the earlier key's value until the next key's time is reached.
  if (cursor.interpolation == KeyInterpolation::Step) return a.value;
  // The same times (bit for bit) give the same span, fraction and weights.
  const std::uint32_t fromBits = BitCast<std::uint32_t>(a.time);
  const std::uint32_t toBits = BitCast<std::uint32_t>(b.time);
  const std::uint32_t atBits = BitCast<std::uint32_t>(t);
  const bool known =
      shared && shared->known && shared->from == fromBits && shared->to == toBits && shared->at == atBits;
  if (!known) {
    const float span = a.span;
    // For t = 2.5 between keys at 2 and 4, s is 0.5 / 2 = 0.25.
    const float s = span > 0.0f ? (t - a.time) / span : 1.0f;
    if (cursor.interpolation == KeyInterpolation::Linear) {
      // Marked as known but not smooth: only the span and the fraction are filled in. A smooth
      // track that meets the same span later works out the four curve weights from them.
      if (shared) *shared = SpanBasis{fromBits, toBits, atBits, true, false, span, s};
      return a.value + (b.value - a.value) * s;
    }
    const float s2 = s * s;
    const float s3 = s2 * s;
    // The cubic Hermite weights. The slopes are per unit of time, so their two weights are scaled
    // by the span. Halfway (s = 0.5) they are 0.5 for each value, 0.125 * span for the first slope
    // and -0.125 * span for the second.
    const SpanBasis basis{fromBits,
                          toBits,
                          atBits,
                          true,
                          true,
                          span,
                          s,
                          2 * s3 - 3 * s2 + 1,
                          (s3 - 2 * s2 + s) * span,
                          -2 * s3 + 3 * s2,
                          (s3 - s2) * span};
    if (shared) *shared = basis;
    return basis.h00 * a.value + basis.h10 * a.slope + basis.h01 * b.value + basis.h11 * b.slope;
  }
  if (cursor.interpolation == KeyInterpolation::Linear) return a.value + (b.value - a.value) * shared->s;
  // The entry was left by a linear track, so its weights are still missing. They are computed from
  // the stored fraction with the same formulas as above and kept for the tracks that follow.
  if (!shared->smooth) {
    const float s = shared->s;
    const float span = shared->span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    shared->h00 = 2 * s3 - 3 * s2 + 1;
    shared->h10 = (s3 - 2 * s2 + s) * span;
    shared->h01 = -2 * s3 + 3 * s2;
    shared->h11 = (s3 - s2) * span;
    shared->smooth = true;
  }
  return shared->h00 * a.value + shared->h10 * a.slope + shared->h01 * b.value + shared->h11 * b.slope;
}

// Rebuilds everything derived from the controller. The tables are indexed alike: trackBindings_,
// trackCursors_ and clipSlotsUnique_ by clip, stateClips_ by layer and state, and the pose arrays
// by binding. They must be replaced together, because the sampling code uses an index from one in
// another without checking.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  bindings_.clear();
  trackBindings_.clear();
  trackCursors_.clear();
  clipSlotsUnique_.clear();
  stateClips_.clear();
  if (controller_) {
    // The keys are views of the tracks' own strings, which controller_ keeps alive. Clips that
    // animate the same property of the same object share one binding: if clip 0 has A and B and
    // clip 1 has B and C, their slots are {0, 1} and {1, 2}.
    std::map<std::pair<std::string_view, std::string_view>, int> index;
    for (const AnimationClip& clip : controller_->clips) {
      std::vector<int>& slots = trackBindings_.emplace_back();
      std::vector<TrackCursor>& cursors = trackCursors_.emplace_back();
      for (const AnimationTrack& track : clip.tracks) {
        cursors.push_back(CursorFor(track));
        auto [it, added] =
            index.try_emplace({track.path, track.property}, static_cast<int>(bindings_.size()));
        if (added) bindings_.push_back(Binding{track.path, track.property, {}, nullptr, false});
        slots.push_back(it->second);
      }
      // Sorted in a copy, because the original order must keep matching the clip's tracks. Two
      // equal neighbours mean that two tracks of this clip write the same binding, which the
      // shortcuts cannot handle since the values have to be summed.
      std::vector<int> sorted = slots;
      std::sort(sorted.begin(), sorted.end());
      clipSlotsUnique_.push_back(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
    }
    for (const AnimatorLayer& layer : controller_->layers) {
      auto& states = stateClips_.emplace_back();
      for (const AnimatorState& state : layer.states) {
        StateClips clips;
        // -1 stands for no clip; the sampling code passes over negative clips, and StateLength
        // counts them as 0 long.
        clips.clip = state.clip.empty() ? -1 : controller_->FindClip(state.clip);
        for (const BlendMotion& m : state.motions) clips.motions.push_back(controller_->FindClip(m.clip));
        states.push_back(std::move(clips));
      }
    }
  }
  // The plan points into trackCursors_, which has just been rebuilt, so it must not outlive the
  // old cursors.
  posePlan_ = {};
  pose_.assign(bindings_.size(), PoseSlot{});
  layerPose_.assign(bindings_.size(), PoseSlot{});
  // Reads bindings_, trackBindings_ and stateClips_, so it has to come after all three are filled.
  CollectLayerSlots();
  ResetToDefaults();
}

// Works out which bindings each layer's states could ever write, and the union over all layers.
// Clearing and walking just these slots keeps ApplyPose from touching bindings whose clips no
// state uses. The lists come out ascending and without duplicates, because they are read off flags
// in index order.
void Animator::CollectLayerSlots() {
  layerSlots_.clear();
  poseSlots_.clear();
  std::vector<bool> inPose(bindings_.size(), false);
  for (const std::vector<StateClips>& states : stateClips_) {
    std::vector<bool> inLayer(bindings_.size(), false);
    auto addClip = [&](int clip) {
      if (clip < 0) return;
      for (int slot : trackBindings_[static_cast<std::size_t>(clip)]) {
        inLayer[static_cast<std::size_t>(slot)] = true;
        inPose[static_cast<std::size_t>(slot)] = true;
      }
    };
    for (const StateClips& clips : states) {
      addClip(clips.clip);
      for (int motion : clips.motions) addClip(motion);
    }
    std::vector<std::size_t>& slots = layerSlots_.emplace_back();
    for (std::size_t i = 0; i < inLayer.size(); ++i) {
      if (inLayer[i]) slots.push_back(i);
    }
  }
  for (std::size_t i = 0; i < inPose.size(); ++i) {
    if (inPose[i]) poseSlots_.push_back(i);
  }
}

void Animator::ResetToDefaults() {
  layers_.clear();
  parameters_.clear();
  // BlendParameter keeps pointers to the values in parameters_, so emptying the map has to make
  // them stale. The version goes up again below, when the controller's defaults are copied in.
  ++parametersVersion_;
  if (!controller_) return;
  for (int l = 0; l < static_cast<int>(controller_->layers.size()); ++l) {
    LayerState state;
    // Playback starts at the default state with no fade; anything a layer was doing is dropped.
    state.current.state = controller_->DefaultState(l);
    layers_.push_back(state);
  }
  parameters_ = controller_->parameters;
  ++parametersVersion_;
}

// Forgets the objects and appliers found so far, so the next pose looks them up again by path and
// name. Clearing `warned` lets a binding that still fails report it once more.
void Animator::Rebind() {
  for (Binding& b : bindings_) {
    b.target.Reset();
    b.applier = nullptr;
    b.warned = false;
    b.live = nullptr;
    b.liveVersion = 0;
    b.numberKnown = false;
  }
  // Its steps hold raw pointers to the targets just forgotten.
  posePlan_ = {};
}

// The flag stays set after a disable until the system next steps its list, so a quick disable and
// enable keeps the existing entry. Without a current application there is no system to join.
void Animator::OnEnable() {
  if (!registered_) {
    if (AnimationSystem* system = AnimationSystem::Current()) system->Register(this);
  }
}

// Unless the state is kept, parameters set by SetFloat are lost too, not just the playback.
void Animator::OnDisable() {
  if (!keepAnimatorStateOnDisable) ResetToDefaults();
}

// The bounds check the other methods lean on: a layer that plays nothing has a negative state
// index and gets nullptr here.
const AnimatorState* Animator::StateAt(int layer, int state) const {
  if (!controller_ || layer < 0 || layer >= static_cast<int>(controller_->layers.size())) return nullptr;
  const auto& states = controller_->layers[static_cast<std::size_t>(layer)].states;
  if (state < 0 || state >= static_cast<int>(states.size())) return nullptr;
  return &states[static_cast<std::size_t>(state)];
}

// Length at normal speed; the state's own speed is left out. A blended state takes the weighted
// mean of its motions, so clips of 1 s and 2 s at weights 0.75 and 0.25 give 1.25 s, and the
// length moves with the blend parameter. Unknown states and missing clips count as 0.
double Animator::StateLength(int layer, int state) const {
  const AnimatorState* s = StateAt(layer, state);
  if (!s) return 0.0;
  const StateClips& clips = stateClips_[static_cast<std::size_t>(layer)][static_cast<std::size_t>(state)];
  auto lengthOf = [this](int clip) {
    return clip >= 0 ? static_cast<double>(controller_->clips[static_cast<std::size_t>(clip)].length) : 0.0;
  };
  if (s->motions.empty()) return lengthOf(clips.clip);
  const MotionWeights w = WeighMotions(*s, BlendParameter(layer, state));
  double length = 0.0;
  for (int i = 0; i < w.count; ++i)
    length += w.weight[i] * lengthOf(clips.motions[static_cast<std::size_t>(w.index[i])]);
  return length;
}

// A layer of 0 or more is the only one searched. A negative one means the first layer, from 0 up,
// that has the state. The result is -1 when none does.
int Animator::ResolveLayer(std::string_view state, int layer) const {
  if (!controller_) return -1;
  if (layer >= 0) return controller_->FindState(layer, state) >= 0 ? layer : -1;
  for (int l = 0; l < static_cast<int>(controller_->layers.size()); ++l) {
    if (controller_->FindState(l, state) >= 0) return l;
  }
  return -1;
}

void Animator::LogUnknownState(std::string_view state) const {
  Log::Error("Animator on '" + name() + "': no state '" + std::string(state) + "'");
}

bool Animator::Play(std::string_view state, int layer, float normalizedTime) {
  const int l = ResolveLayer(state, layer);
  if (l < 0) {
    LogUnknownState(state);
    return false;
  }
  const int s = controller_->FindState(l, state);
  LayerState& ls = layers_[static_cast<std::size_t>(l)];
  // With kKeepTime a state that is already on its way in, or already playing alone, keeps its
  // time. A state that is just fading out does not qualify: it starts again from 0 and the fade is
  // dropped.
  if (normalizedTime == kKeepTime) {
    if (ls.fading && ls.next.state == s) {
      ls.current = ls.next;
      ls.fading = false;
      return true;
    }
    if (!ls.fading && ls.current.state == s) return true;
    normalizedTime = 0.0f;
  }
  ls.fading = false;
  ls.next = {};
  // Negative start times become 0; values above 1 are kept and resolved by ClipTime.
  ls.current = {s, std::max(0.0, static_cast<double>(normalizedTime))};
  return true;
}

bool Animator::CrossFade(std::string_view state, float normalizedDuration, int layer,
                         float normalizedTimeOffset) {
  const int l = ResolveLayer(state, layer);
  if (l < 0) {
    LogUnknownState(state);
    return false;
  }
  const LayerState& ls = layers_[static_cast<std::size_t>(l)];
  // The duration is a fraction of the state being left: 0.25 of a 2 s state is a fade of 0.5 s. If
  // that state has no length the result is 0, and BeginFade switches at once.
  const double seconds = std::max(0.0f, normalizedDuration) * StateLength(l, ls.current.state);
  return BeginFade(l, controller_->FindState(l, state), seconds, normalizedTimeOffset);
}

bool Animator::CrossFadeInFixedTime(std::string_view state, float seconds, int layer,
                                    float normalizedTimeOffset) {
  const int l = ResolveLayer(state, layer);
  if (l < 0) {
    LogUnknownState(state);
    return false;
  }
  return BeginFade(l, controller_->FindState(l, state), std::max(0.0f, seconds), normalizedTimeOffset);
}

bool Animator::BeginFade(int layer, int state, double seconds, float normalizedOffset) {
  LayerState& ls = layers_[static_cast<std::size_t>(layer)];
  // Asking again for the state already being reached changes nothing, so a caller may repeat the
  // request each frame without restarting the fade.
  if (ls.fading ? ls.next.state == state : ls.current.state == state) return true;
  const Playback target{state, std::max(0.0, static_cast<double>(normalizedOffset))};
  // With no time to fade in, or nothing to fade from, the target simply takes over. `next` keeps
  // its old content, which is harmless because it is read only while `fading` is set.
  if (seconds <= 0.0 || ls.current.state < 0) {
    ls.current = target;
    ls.fading = false;
    return true;
  }
  // A fade interrupted by another continues from whichever state showed more.
  if (ls.fading && ls.fadeElapsed * 2.0 >= ls.fadeDuration) ls.current = ls.next;
  // Interrupted 0.3 s into a 0.5 s fade, the test above sees 0.6 >= 0.5 and the incoming state
  // becomes the one to fade from; at 0.2 s the outgoing one stays.
  ls.next = target;
  ls.fading = true;
  ls.fadeElapsed = 0.0;
  // Always above zero here, which ApplyPose needs when it divides by it.
  ls.fadeDuration = seconds;
  return true;
}

void Animator::SetFloat(std::string_view name, float value) {
  auto it = parameters_.find(name);
  if (it != parameters_.end()) {
    // Written in place: the pointers BlendParameter holds stay good and see the new value, so the
    // version need not change.
    it->second = value;
  } else {
    parameters_.emplace(std::string(name), value);
    // A state whose blend parameter was missing until now has a null pointer cached; the new
    // version makes BlendParameter look it up again.
    ++parametersVersion_;
  }
}

// Turns the parameter lookup by name into a pointer per state, rebuilt only when the set of
// parameters has changed. A missing parameter reads as 0. Callers must have a controller and pass
// a layer and state that StateAt accepts, as nothing is checked here.
float Animator::BlendParameter(int layer, int state) const {
  if (blendParametersVersion_ != parametersVersion_) {
    blendParameters_.clear();
    for (const AnimatorLayer& l : controller_->layers) {
      std::vector<const float*>& states = blendParameters_.emplace_back();
      for (const AnimatorState& st : l.states) {
        auto it = parameters_.find(st.blendParameter);
        states.push_back(it == parameters_.end() ? nullptr : &it->second);
      }
    }
    blendParametersVersion_ = parametersVersion_;
  }
  const float* value = blendParameters_[static_cast<std::size_t>(layer)][static_cast<std::size_t>(state)];
  return value ? *value : 0.0f;
}

float Animator::GetFloat(std::string_view name) const {
  auto it = parameters_.find(name);
  return it == parameters_.end() ? 0.0f : it->second;
}

// During a fade this is still the state being left; it changes when the fade ends. The same goes
// for IsInState and GetCurrentNormalizedTime.
std::string_view Animator::GetCurrentStateName(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  const AnimatorState* s = StateAt(layer, layers_[static_cast<std::size_t>(layer)].current.state);
  return s ? std::string_view(s->name) : std::string_view{};
}

bool Animator::IsInState(std::string_view name, int layer) const {
  const AnimatorState* s = layer >= 0 && layer < layerCount()
                               ? StateAt(layer, layers_[static_cast<std::size_t>(layer)].current.state)
                               : nullptr;
  return s && s->name == name;
}

// Not wrapped: 2.25 means a quarter of the way through the third pass of a loop, and a clip that
// does not loop keeps counting past 1.
float Animator::GetCurrentNormalizedTime(int layer) const {
  if (layer < 0 || layer >= layerCount()) return 0.0f;
  return static_cast<float>(layers_[static_cast<std::size_t>(layer)].current.normalized);
}

bool Animator::IsInTransition(int layer) const {
  return layer >= 0 && layer < layerCount() && layers_[static_cast<std::size_t>(layer)].fading;
}

std::string_view Animator::GetNextStateName(int layer) const {
  if (!IsInTransition(layer)) return {};
  const AnimatorState* s = StateAt(layer, layers_[static_cast<std::size_t>(layer)].next.state);
  return s ? std::string_view(s->name) : std::string_view{};
}

bool Animator::HasState(std::string_view name, int layer) const {
  return controller_ && controller_->FindState(layer, name) >= 0;
}

// Moves one layer on by `delta` seconds, which Advance has already multiplied by the animator's
// speed. Both states of a fade keep moving, each at its own speed, while the fade itself runs on
// `delta` alone.
void Animator::StepLayer(int layer, double delta) {
  LayerState& ls = layers_[static_cast<std::size_t>(layer)];
  auto advance = [&](Playback& playback) {
    const AnimatorState* s = StateAt(layer, playback.state);
    const double length = StateLength(layer, playback.state);
    // Half a second at speed 2 in a 4 s state adds 0.5 * 2 / 4 = 0.25. All motions of a blend
    // share this one normalized time, so clips of different lengths stay in step. A state without
    // length does not move.
    if (s && length > 0.0) playback.normalized += delta * s->speed / length;
    // Playing backwards stops at the start, even for a looping clip.
    if (playback.normalized < 0.0) playback.normalized = 0.0;
  };
  advance(ls.current);
  if (!ls.fading) return;
  advance(ls.next);
  ls.fadeElapsed += delta;
  if (ls.fadeElapsed >= ls.fadeDuration) {
    // The incoming state takes over with the time it reached during the fade, so its motion does
    // not jump.
    ls.current = ls.next;
    ls.next = {};
    ls.fading = false;
  }
}

// For a 2 s clip at normalized 2.25, a loop gives 0.25 * 2 = 0.5 s and a clip that does not loop
// stays at its end, 2 s. At exactly 1 a loop is back at 0. The negated test also catches a length
// that is not a number.
double Animator::ClipTime(const AnimationClip& clip, double normalized) {
  if (!(clip.length > 0.0f)) return 0.0;
  return clip.loop ? LoopFraction(normalized) * clip.length : std::min(normalized, 1.0) * clip.length;
}

// Returns a reference either to the value stored in the cursor or to `scratch`, so the caller must
// keep `scratch` alive for as long as it uses the result.
const AnimatedValue& Animator::SampleTrack(int clip, std::size_t i, double t, AnimatedValue& scratch) {
  const AnimationTrack& track = controller_->clips[static_cast<std::size_t>(clip)].tracks[i];
  TrackCursor& cursor = trackCursors_[static_cast<std::size_t>(clip)][i];
  if (cursor.constant) return cursor.value;
  const float time = static_cast<float>(t);
  // The second test is false for NaN alone, which SampleNumber's searches cannot place between
  // keys; such a time goes to the track's own sampling.
  if (!cursor.numbers.empty() && time == time) {
    scratch = AnimatedValue{{SampleNumber(cursor, time), 0.0f, 0.0f, 0.0f}, 1, {}};
    return scratch;
  }
  scratch = cursor.inOrder ? track.SampleFrom(static_cast<float>(t), cursor.next)
                           : track.Sample(static_cast<float>(t));
  return scratch;
}

// Adds a clip's values, times its weight, to the slots of `pose`. The sums are not yet averages:
// the slot's total weight is kept beside them and ApplyPose divides by it at the end.
void Animator::SampleClip(int clip, double normalized, float weight, std::vector<PoseSlot>& pose) {
  if (clip < 0 || weight <= 0.0f) return;
  const AnimationClip& c = controller_->clips[static_cast<std::size_t>(clip)];
  const double t = ClipTime(c, normalized);
  const std::vector<int>& slots = trackBindings_[static_cast<std::size_t>(clip)];
  for (std::size_t i = 0; i < c.tracks.size(); ++i) {
    const AnimationTrack& track = c.tracks[i];
    AnimatedValue scratch;
    const AnimatedValue& v = SampleTrack(clip, i, t, scratch);
    PoseSlot& slot = pose[static_cast<std::size_t>(slots[i])];
    if (track.components == 0) {
      // Texts cannot be mixed, so the one with the greatest weight wins; at equal weights the one
      // sampled first stays.
      if (weight > slot.textWeight) {
        slot.value.text = v.text;
        slot.textWeight = weight;
      }
      continue;
    }
    for (int k = 0; k < v.count; ++k)
      slot.value.v[static_cast<std::size_t>(k)] += v.v[static_cast<std::size_t>(k)] * weight;
    slot.value.count = std::max(slot.value.count, v.count);
    slot.weight += weight;
  }
}

// Finds out whether one clip alone makes up the layer's pose, so that LayClip can write it without
// the layer buffer. `clip` and `weight` may be changed even when the answer is false.
bool Animator::SoleClip(int layer, const Playback& playback, int& clip, float& weight) const {
  const AnimatorState* s = StateAt(layer, playback.state);
  if (!s) return false;
  const StateClips& clips =
      stateClips_[static_cast<std::size_t>(layer)][static_cast<std::size_t>(playback.state)];
  if (s->motions.empty()) {
    clip = clips.clip;
    weight = 1.0f;
  } else {
    const MotionWeights w = WeighMotions(*s, BlendParameter(layer, playback.state));
    int carrying = 0;
    for (int i = 0; i < w.count; ++i) {
      const int c = clips.motions[static_cast<std::size_t>(w.index[i])];
      // SampleClip passes over these; anything else it samples counts.
      if (c < 0 || w.weight[i] <= 0.0f) continue;
      ++carrying;
      clip = c;
      weight = w.weight[i];
    }
    // Two motions that both carry weight need summing, and none leaves nothing to lay. One can
    // remain with a weight below 1 when its partner's clip is missing.
    if (carrying != 1) return false;
  }
  return clip >= 0 && weight > 0.0f && clipSlotsUnique_[static_cast<std::size_t>(clip)];
}

// Does the work of SampleClip and the layer's division in one pass, straight into pose_. It counts
// on what SoleClip checked: a valid clip, a weight above zero and no two tracks on one binding,
// since each track overwrites its slot instead of adding to it.
void Animator::LayClip(int clip, double normalized, float weight) {
  const AnimationClip& c = controller_->clips[static_cast<std::size_t>(clip)];
  const float time = static_cast<float>(ClipTime(c, normalized));
  // Plain pointers: writing the pose cannot move any of these, and the loop need not reload them.
  const AnimationTrack* const tracks = c.tracks.data();
  const std::size_t count = c.tracks.size();
  const int* const slots = trackBindings_[static_cast<std::size_t>(clip)].data();
  TrackCursor* const cursors = trackCursors_[static_cast<std::size_t>(clip)].data();
  PoseSlot* const pose = pose_.data();
  // An empty slot takes 0 + v * weight and the weight 0 + weight; the layer then divides.
  const float layerWeight = 0.0f + weight;
  for (std::size_t i = 0; i < count; ++i) {
    const AnimationTrack& track = tracks[i];
    TrackCursor& cursor = cursors[i];
    PoseSlot& to = pose[slots[i]];
    if (cursor.constantNumber || (!cursor.numbers.empty() && time == time)) {
      const float v = cursor.constantNumber ? cursor.value.v[0] : SampleNumber(cursor, time);
      // Multiplying by the weight and dividing again can differ from v in the last bit, and adding
      // to 0 turns -0 into 0. Both are kept so that the result matches the general way exactly.
      to.value.v[0] = (0.0f + v * weight) / layerWeight;
      to.value.count = 1;
      to.weight = 1.0f;
      continue;
    }
    AnimatedValue sampled;
    if (!cursor.constant) {
      sampled = cursor.inOrder ? track.SampleFrom(time, cursor.next) : track.Sample(time);
    }
    const AnimatedValue& v = cursor.constant ? cursor.value : sampled;
    // No comparison of weights is needed for a text, as no other clip of this layer competes for
    // the slot.
    if (track.components == 0) {
      to.value.text = v.text;
      to.textWeight = 1.0f;
      continue;
    }
    const int channels = std::min(v.count, 4);
    for (int k = 0; k < channels; ++k) {
      const float sum = 0.0f + v.v[static_cast<std::size_t>(k)] * weight;
      to.value.v[static_cast<std::size_t>(k)] = sum / layerWeight;
    }
    to.value.count = std::max(0, v.count);
    to.weight = 1.0f;
  }
}

// Samples one state with its share of a fade. A motion's weight is multiplied by that share, so a
// motion at 0.25 in a state at 0.4 counts for 0.1.
void Animator::SamplePlayback(int layer, const Playback& playback, float weight,
                              std::vector<PoseSlot>& pose) {
  const AnimatorState* s = StateAt(layer, playback.state);
  if (!s) return;
  const StateClips& clips =
      stateClips_[static_cast<std::size_t>(layer)][static_cast<std::size_t>(playback.state)];
  if (s->motions.empty()) {
    SampleClip(clips.clip, playback.normalized, weight, pose);
    return;
  }
  const MotionWeights w = WeighMotions(*s, BlendParameter(layer, playback.state));
  for (int i = 0; i < w.count; ++i) {
    SampleClip(clips.motions[static_cast<std::size_t>(w.index[i])], playback.normalized, weight * w.weight[i],
               pose);
  }
}

// All layers move before anything is written, so the pose shows them at the same moment. Nothing
// happens until a controller with at least one layer is set. A negative speed runs playback
// backwards.
void Animator::Advance(float delta) {
  if (!controller_ || layers_.empty()) return;
  for (int l = 0; l < layerCount(); ++l) StepLayer(l, static_cast<double>(delta) * speed);
  ApplyPose();
}

// Works out, for the clips of this frame, which binding gets its number from which cursors and
// where that number goes. The plan holds while the clip key, the scene's structure version and the
// registration count stay the same; times and weights are not part of it and may change freely.
// Leaving early keeps `usable` false, and the stored key then prevents a new attempt in each frame
// with the same clips.
void Animator::MakePosePlan(const Scene& scene) {
  PosePlan& plan = posePlan_;
  plan.key = frameKey_;
  plan.version = scene.StructureVersion();
  plan.registrations = AnimationProperties::Registrations();
  plan.usable = false;
  plan.steps.clear();
  plan.terms.clear();
  // The last layer that writes each binding: a later layer replaces what an earlier one said.
  std::vector<int> writer(bindings_.size(), -1);
  for (const FrameClip& frameClip : frameClips_) {
    const auto clip = static_cast<std::size_t>(frameClip.clip);
    for (std::size_t k = 0; k < trackBindings_[clip].size(); ++k) {
      const TrackCursor& cursor = trackCursors_[clip][k];
      // Only tracks of one number leave nothing in a slot but that number.
      if (!cursor.constantNumber && cursor.numbers.empty()) return;
      // frameClips_ runs in layer order, so the highest layer is the last to store itself here.
      writer[static_cast<std::size_t>(trackBindings_[clip][k])] = frameClip.layer;
    }
  }
  for (std::size_t i : poseSlots_) {
    // No clip of this frame animates this binding, so its target is left as it is.
    if (writer[i] < 0) continue;
    Binding& binding = bindings_[i];
    // Not looked up since the hierarchy last changed: the general pose does, then a plan is made.
    if (binding.liveVersion != plan.version) {
      // Unlike the other early exits, this one should be tried again: the general pose that
      // follows fills in the live targets, and a version of 0 makes the next frame build the plan
      // anew.
      plan.version = 0;
      return;
    }
    // A missing object or applier sends the whole pose the general way, where ApplySlot goes on
    // looking for it and gives the warning.
    if (!binding.live || !binding.applier) return;
    // The field is null for a property that is not one plain number of the transform; such a step
    // calls the applier instead.
    PlanStep step{i, binding.live, AnimationProperties::Field(*binding.live, NumberOf(binding)),
                  static_cast<std::uint32_t>(plan.terms.size()), 0};
    // That layer's clips in the order they are sampled, each with its one track on the binding.
    for (std::size_t f = 0; f < frameClips_.size(); ++f) {
      const FrameClip& frameClip = frameClips_[f];
      if (frameClip.layer != writer[i]) continue;
      const auto clip = static_cast<std::size_t>(frameClip.clip);
      const std::vector<int>& slots = trackBindings_[clip];
      for (std::size_t k = 0; k < slots.size(); ++k) {
        if (static_cast<std::size_t>(slots[k]) == i)
          plan.terms.push_back({&trackCursors_[clip][k], static_cast<std::uint32_t>(f)});
      }
    }
    // The step's terms are those from firstTerm up to but not including endTerm.
    step.endTerm = static_cast<std::uint32_t>(plan.terms.size());
    if (step.endTerm - step.firstTerm == 1) {  // the usual step: its one term kept in it
      step.cursor = plan.terms.back().cursor;
      step.frameClip = plan.terms.back().frameClip;
    }
    plan.steps.push_back(step);
  }
  plan.usable = true;
}

// Lists the clips that carry weight this frame, with their times, and builds the key that tells
// one set of clips from another. Returns false for whatever the plan cannot express: a fade, a
// layer without a state, a clip with two tracks on one binding, or a time that is not a number.
bool Animator::GatherFrameClips() {
  frameClips_.clear();
  frameKey_.clear();
  for (int l = 0; l < layerCount(); ++l) {
    const LayerState& ls = layers_[static_cast<std::size_t>(l)];
    const AnimatorState* s = StateAt(l, ls.current.state);
    if (ls.fading || !s) return false;
    const StateClips& clips =
        stateClips_[static_cast<std::size_t>(l)][static_cast<std::size_t>(ls.current.state)];
    // What SamplePlayback samples: the state's clip, or the motions carrying weight, in order.
    auto add = [&](int clip, float weight) {
      // Not a failure: SampleClip would pass over these as well.
      if (clip < 0 || weight <= 0.0f) return true;
      if (!clipSlotsUnique_[static_cast<std::size_t>(clip)]) return false;
      const float time = static_cast<float>(
          ClipTime(controller_->clips[static_cast<std::size_t>(clip)], ls.current.normalized));
      if (!(time == time)) return false;  // the general sampling decides what no time means
      frameClips_.push_back({l, clip, weight, 0.0f + weight, time, weight == 1.0f});
      frameKey_.push_back(clip);
      return true;
    };
    if (s->motions.empty()) {
      if (!add(clips.clip, 1.0f)) return false;
    } else {
      const MotionWeights w = WeighMotions(*s, BlendParameter(l, ls.current.state));
      for (int m = 0; m < w.count; ++m) {
        if (!add(clips.motions[static_cast<std::size_t>(w.index[m])], 1.0f * w.weight[m])) return false;
      }
    }
    // Closes the layer, so that the same clips spread differently over the layers give different
    // keys. Layer 0 blending clips 2 and 3 with layer 1 on clip 5 gives {2, 3, -1, 5, -1}.
    frameKey_.push_back(-1);
  }
  return true;
}

// Writes the pose by the stored plan, making a new one first if the old no longer fits. Returns
// false before anything has been written, so that ApplyPose can then do the whole pose itself.
bool Animator::ApplyPlannedPose() {
  const Scene* scene = gameObject()->scene();
  if (!scene || !GatherFrameClips()) return false;
  std::uint64_t version = scene->StructureVersion();
  PosePlan& plan = posePlan_;
  if (plan.version != version || plan.registrations != AnimationProperties::Registrations() ||
      plan.key != frameKey_) {
    MakePosePlan(*scene);
  }
  // Checked after the rebuild, since a fresh plan may turn out unusable too.
  if (!plan.usable) return false;
  const PlanTerm* const terms = plan.terms.data();
  const FrameClip* const frameClips = frameClips_.data();
  const PlanStep* const steps = plan.steps.data();
  const std::size_t count = plan.steps.size();
  // Tracks of one clip mostly share their key times: a step between the same two keys at the same
  // time as the one before it takes that step's weights.
  SpanBasis shared;
  std::size_t i = 0;
  // While the structure version is the plan's, every step writes where the plan says. Only an
  // applier can move it (the "active" property): then the rest go the looked-up way.
  for (; i < count; ++i) {
    const PlanStep& step = steps[i];
    const float value = PlannedValue(step, terms, frameClips, shared);
    if (step.field) {
      *step.field = value;
      continue;
    }
    (*bindings_[step.binding].applier)(*step.target, AnimatedValue{{value, 0.0f, 0.0f, 0.0f}, 1, {}});
    if (scene->StructureVersion() != version) {
      // This step has been applied already; the second loop starts with the one after it.
      ++i;
      break;
    }
  }
  // The hierarchy has changed, so the plan's target pointers no longer count. The values still
  // come from the plan, as cursors do not depend on the hierarchy, but each target is checked
  // against the current version and found again by ApplySlot if needed.
  for (; i < count; ++i) {
    const PlanStep& step = steps[i];
    const float value = PlannedValue(step, terms, frameClips, shared);
    version = scene->StructureVersion();
    PoseSlot slot;
    slot.value = AnimatedValue{{value, 0.0f, 0.0f, 0.0f}, 1, {}};
    slot.weight = 1.0f;
    Binding& binding = bindings_[step.binding];
    if (binding.liveVersion == version && binding.live && binding.applier) {
      if (const TransformNumber number = NumberOf(binding); number != TransformNumber::None) {
        AnimationProperties::Write(*binding.live, number, value);
        continue;
      }
      (*binding.applier)(*binding.live, slot.value);
    } else {
      ApplySlot(binding, slot, scene);
    }
  }
  return true;
}

// The value for one step: a single clip's number, or the weighted mean of several. Numbers 2 and 6
// at weights 0.75 and 0.25 give (1.5 + 1.5) / 1 = 3.
[[gnu::always_inline]] inline float Animator::PlannedValue(const PlanStep& step, const PlanTerm* terms,
                                                           const FrameClip* frameClips, SpanBasis& shared) {
  // The sums SampleClip makes in an empty layer pose, and the layer's division after them.
  if (step.cursor) {
    const FrameClip& frameClip = frameClips[step.frameClip];
    TrackCursor& cursor = *step.cursor;
    const float v = cursor.constantNumber ? cursor.value.v[0] : SampleNumber(cursor, frameClip.time, &shared);
    // At full weight, times one and divided by one leave the sum as it was.
    return frameClip.unit ? 0.0f + v : (0.0f + v * frameClip.weight) / frameClip.alone;
  }
  float sum = 0.0f;
  float weights = 0.0f;
  for (std::uint32_t t = step.firstTerm; t < step.endTerm; ++t) {
    TrackCursor& cursor = *terms[t].cursor;
    const FrameClip& frameClip = frameClips[terms[t].frameClip];
    const float v = cursor.constantNumber ? cursor.value.v[0] : SampleNumber(cursor, frameClip.time, &shared);
    sum += v * frameClip.weight;
    weights += frameClip.weight;
  }
  // GatherFrameClips leaves out weights of zero or less, and a step has at least one term, so this
  // does not divide by zero.
  return sum / weights;
}

// The general way composes in two stages: each layer is averaged by itself, then laid over the
// layers before it in pose_. Targets are written only after all layers are done, so an object
// never receives a value that a later layer replaces.
void Animator::ApplyPose() {
  if (ApplyPlannedPose()) return;
  // Only the slots some layer can write are ever weighted: the rest stay empty and are not walked.
  for (std::size_t i : poseSlots_) pose_[i] = PoseSlot{};
  for (int l = 0; l < layerCount(); ++l) {
    const LayerState& ls = layers_[static_cast<std::size_t>(l)];
    int clip = -1;
    float weight = 0.0f;
    if (!ls.fading && SoleClip(l, ls.current, clip, weight)) {
      LayClip(clip, ls.current.normalized, weight);
      continue;
    }
    const std::vector<std::size_t>& slots = layerSlots_[static_cast<std::size_t>(l)];
    // The buffer is shared by all layers, so what the one before left in these slots has to go
    // first.
    for (std::size_t i : slots) layerPose_[i] = PoseSlot{};
    if (ls.fading) {
      // At 0.1 s of a 0.4 s fade, f is 0.25: the old state counts for 0.75 and the new one for
      // 0.25. The clamp matters when time runs backwards and fadeElapsed drops below zero.
      const float f = static_cast<float>(std::clamp(ls.fadeElapsed / ls.fadeDuration, 0.0, 1.0));
      SamplePlayback(l, ls.current, 1.0f - f, layerPose_);
      SamplePlayback(l, ls.next, f, layerPose_);
    } else {
      SamplePlayback(l, ls.current, 1.0f, layerPose_);
    }
    // What a later layer animates replaces what the earlier ones said.
    for (std::size_t i : slots) {
      PoseSlot& from = layerPose_[i];
      PoseSlot& to = pose_[i];
      // Dividing by the weight actually gathered gives a property that just one of the two fading
      // states animates its full value: 10 at weight 0.25 is stored as 2.5 and comes back as 10.
      if (from.weight > 0.0f) {
        for (int k = 0; k < from.value.count; ++k) {
          to.value.v[static_cast<std::size_t>(k)] = from.value.v[static_cast<std::size_t>(k)] / from.weight;
        }
        to.value.count = from.value.count;
        to.weight = 1.0f;
      }
      // Tested apart from the numbers, because a text track adds to textWeight and leaves `weight`
      // at zero.
      if (from.textWeight > 0.0f) {
        to.value.text = from.value.text;
        to.textWeight = 1.0f;
      }
    }
  }
  const Scene* scene = gameObject()->scene();
  // Only an applier can change the hierarchy (the "active" property): the version is read again
  // after each one, not after a number written straight.
  std::uint64_t version = scene ? scene->StructureVersion() : 0;
  for (std::size_t i : poseSlots_) {
    const PoseSlot& slot = pose_[i];
    // Nothing was sampled for this binding, so the object keeps its present value.
    if (!(slot.weight > 0.0f || slot.textWeight > 0.0f)) continue;
    Binding& binding = bindings_[i];
    // The usual case, with nothing to look up: what ApplySlot would do with a trusted target.
    if (version != 0 && binding.liveVersion == version && binding.live && binding.applier) {
      if (const TransformNumber number = NumberOf(binding); number != TransformNumber::None) {
        AnimationProperties::Write(*binding.live, number, slot.value.v[0]);
        continue;
      }
      (*binding.applier)(*binding.live, slot.value);
    } else {
      ApplySlot(binding, slot, scene);
    }
    version = scene ? scene->StructureVersion() : 0;
  }
}

// Remembers the answer per binding. A registration may replace a built-in property, after which it
// must go through its applier, so a changed registration count forces a new lookup.
TransformNumber Animator::NumberOf(Binding& binding) {
  const unsigned registrations = AnimationProperties::Registrations();
  if (!binding.numberKnown || binding.numberRegistrations != registrations) {
    binding.number = AnimationProperties::NumberOf(binding.property);
    binding.numberRegistrations = registrations;
    binding.numberKnown = true;
  }
  return binding.number;
}

// Writes one slot after making sure of its target and applier, and stores both in the binding so
// that the next pose can skip the search.
void Animator::ApplySlot(Binding& binding, const PoseSlot& slot, const Scene* scene) {
  // An applier may change the hierarchy (the "active" property), so the version is read each time.
  const std::uint64_t version = scene ? scene->StructureVersion() : 0;
  // The plain pointer counts only while the structure version is the one it was stored under;
  // otherwise the Ref is asked, which gives null once the object is gone. A version of 0 means
  // there is no scene to vouch for the pointer.
  Transform* target = version != 0 && binding.liveVersion == version ? binding.live : binding.target.Get();
  if (!target) {
    // An empty path means the animator's own object; other paths are looked up from it.
    target = binding.path.empty() ? transform() : transform()->Find(binding.path);
    binding.target = target;
  }
  binding.live = target;
  binding.liveVersion = version;
  if (!binding.applier) binding.applier = AnimationProperties::Find(binding.property);
  if (!target || !binding.applier) {
    // One warning per binding until Rebind or a new controller. The search itself is repeated with
    // each pose, so an object that appears later is picked up.
    if (!binding.warned) {
      binding.warned = true;
      Log::Warning("Animator on '" + name() + "': " +
                   (target ? "nothing applies the property '" + binding.property + "'"
                           : "no object '" + binding.path + "' to animate"));
    }
    return;
  }
  (*binding.applier)(*target, slot.value);
}

}  // namespace engine
