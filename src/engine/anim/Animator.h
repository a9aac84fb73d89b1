#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class Scene;
class Transform;

// Plays the states of an AnimatorController on the object's children. Each frame (with the other
// animation work, after routines) it moves its states' time and writes the pose: tracks, blended by
// state parameters and by a running cross-fade, reach the objects through the property appliers.
//
// While its object is inactive it does not move. With keepAnimatorStateOnDisable it resumes where it
// was when shown again; without, it starts over in the default states with default parameters.
class Animator : public Component {
 public:
  // Play's default: restart a state that is not playing, leave one that is.
  static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

  bool keepAnimatorStateOnDisable = false;
  float speed = 1.0f;
  bool unscaledTime = false;

  // Reads the tracks once (which never change, where to search): the controller must not change after.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* controller() const { return controller_.get(); }

  // Switches at once. layer -1: the first layer that has the state. normalizedTime: 0 from the start,
  // 0.5 half way; kKeepTime keeps a state already playing. False (and logged) for an unknown state.
  bool Play(std::string_view state, int layer = -1, float normalizedTime = kKeepTime);
  // Blends from the current state into `state` over `normalizedDuration` of the current state's length.
  // Asking for the state already playing (or already being faded to) changes nothing.
  bool CrossFade(std::string_view state, float normalizedDuration, int layer = -1,
                 float normalizedTimeOffset = 0.0f);
  bool CrossFadeInFixedTime(std::string_view state, float seconds, int layer = -1,
                            float normalizedTimeOffset = 0.0f);

  void SetFloat(std::string_view name, float value);
  // 0 for a parameter that was never declared or set.
  float GetFloat(std::string_view name) const;

  // The state playing on a layer; during a cross-fade, the one being left (see GetNextStateName).
  std::string_view GetCurrentStateName(int layer = 0) const;
  bool IsInState(std::string_view name, int layer = 0) const;
  // Time into the current state in lengths of it: 0 at the start, 1 at the end of the first pass,
  // 2.5 half way through the third loop. A held state keeps counting after it stopped moving.
  float GetCurrentNormalizedTime(int layer = 0) const;
  bool IsInTransition(int layer = 0) const;
  std::string_view GetNextStateName(int layer = 0) const;
  bool HasState(std::string_view name, int layer = 0) const;
  int layerCount() const { return static_cast<int>(layers_.size()); }

  // Moves time by `delta` seconds (times speed) and writes the pose. The animation system calls it
  // every frame with the frame time; 0 just writes the pose.
  void Advance(float delta);
  // Finds the animated objects again (after the hierarchy under the animator changed).
  void Rebind();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AnimationSystem;

  struct Playback {
    int state = -1;
    double normalized = 0.0;
  };
  struct LayerState {
    Playback current;
    Playback next;
    bool fading = false;
    double fadeElapsed = 0.0;
    double fadeDuration = 0.0;
  };
  struct Binding {
    std::string path;
    std::string property;
    Ref<Transform> target;
    const PropertyApplier* applier = nullptr;
    bool warned = false;
    // `target` resolved, trusted while the scene's structure version is still `liveVersion`: an
    // object can only be freed by a change that moves that version.
    Transform* live = nullptr;
    std::uint64_t liveVersion = 0;
    // The transform number the applier sets, as of a count of registrations (written straight).
    TransformNumber number = TransformNumber::None;
    unsigned numberRegistrations = 0;
    bool numberKnown = false;
  };
  // The clips a state plays: one, or its blend motions in threshold order.
  struct StateClips {
    int clip = -1;
    std::vector<int> motions;
  };
  // One key of a single-number track, with the slope a smooth track gives it from its neighbours.
  struct NumberKey {
    float time = 0.0f;
    float value = 0.0f;
    float slope = 0.0f;
    float span = 0.0f;  // the next key's time minus this one's (0 for the last)
  };
  // How one track of one clip is sampled: its value once when its keys all say the same, else
  // with the search starting where the last sample of it ended. A track of one number in time
  // order keeps its keys side by side with their slopes (`numbers`), and is sampled from them
  // with the same sums as AnimationTrack::SampleFrom.
  struct TrackCursor {
    bool constant = false;
    bool inOrder = false;
    std::size_t next = 0;
    AnimatedValue value;
    bool constantNumber = false;  // constant, and one number
    KeyInterpolation interpolation = KeyInterpolation::Linear;
    std::vector<NumberKey> numbers;  // empty: sampled through the track
  };
  struct PoseSlot {
    AnimatedValue value;
    float weight = 0.0f;
    float textWeight = 0.0f;
  };

  // The span between two keys, the fraction of it at a time, and the four weights a smooth track
  // gives the keys' values and slopes there, for the keys' and the time's bits.
  struct SpanBasis {
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    std::uint32_t at = 0;
    bool known = false;
    bool smooth = false;  // the four weights are worked out
    float span = 0.0f;
    float s = 0.0f;
    float h00 = 0.0f;
    float h10 = 0.0f;  // times the span
    float h01 = 0.0f;
    float h11 = 0.0f;  // times the span
  };
  static TrackCursor CursorFor(const AnimationTrack& track);
  // The single number a cursor with `numbers` samples at time t (t not NaN). With `shared`, the
  // span's weights are taken from it when it holds the same keys' times and t, and kept in it.
  static float SampleNumber(TrackCursor& cursor, float t, SpanBasis* shared = nullptr);
  void ResetToDefaults();
  int ResolveLayer(std::string_view state, int layer) const;
  const AnimatorState* StateAt(int layer, int state) const;
  double StateLength(int layer, int state) const;
  void StepLayer(int layer, double delta);
  void SamplePlayback(int layer, const Playback& playback, float weight, std::vector<PoseSlot>& pose);
  void SampleClip(int clip, double normalized, float weight, std::vector<PoseSlot>& pose);
  // The one clip that carries weight in a layer playing `playback` without a fade, when there is
  // exactly one and it writes each of its bindings once: its layer pose is that clip alone.
  bool SoleClip(int layer, const Playback& playback, int& clip, float& weight) const;
  // What sampling the sole clip into an empty layer pose and laying that over pose_ gives, without
  // the layer pose: the same sums, in the same order.
  void LayClip(int clip, double normalized, float weight);
  // Where clip time falls for a normalised playback time.
  static double ClipTime(const AnimationClip& clip, double normalized);
  // The track's value at clip time t: the one it always has, or `scratch` filled with it.
  const AnimatedValue& SampleTrack(int clip, std::size_t track, double t, AnimatedValue& scratch);
  void ApplyPose();
  // The pose of a frame in which no layer fades, every track of the clips the layers sample is
  // one number, no clip writes a binding twice and every binding they write is trusted: each
  // written binding's value worked out and applied in binding order, with the same sums as the
  // general pose, without the poses in between. False (nothing done) in any other frame.
  bool ApplyPlannedPose();
  // This frame's clips as the general pose would sample them; false where it is not planned.
  bool GatherFrameClips();
  void MakePosePlan(const Scene& scene);
  void ApplySlot(Binding& binding, const PoseSlot& slot, const Scene* scene);
  static TransformNumber NumberOf(Binding& binding);
  // The bindings any state of a layer can write, ascending; and those of every layer.
  void CollectLayerSlots();
  bool BeginFade(int layer, int state, double seconds, float normalizedOffset);
  void LogUnknownState(std::string_view state) const;

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<LayerState> layers_;
  std::map<std::string, float, std::less<>> parameters_;
  // The blend parameter of each state (per layer, per state), as a pointer into parameters_ (null:
  // not declared, which reads as 0). Map entries stay where they are until the map is replaced or
  // gains an entry, which moves parametersVersion_.
  float BlendParameter(int layer, int state) const;
  mutable std::vector<std::vector<const float*>> blendParameters_;
  mutable std::uint64_t blendParametersVersion_ = 0;
  std::uint64_t parametersVersion_ = 1;
  std::vector<Binding> bindings_;
  // For each clip, for each of its tracks, the binding it writes.
  std::vector<std::vector<int>> trackBindings_;
  std::vector<std::vector<TrackCursor>> trackCursors_;  // per clip, per track
  std::vector<bool> clipSlotsUnique_;                   // per clip: no two tracks share a binding
  std::vector<std::vector<StateClips>> stateClips_;     // per layer, per state
  // One clip a layer samples this frame: its weight in the layer and its time.
  struct FrameClip {
    int layer = 0;
    int clip = 0;
    float weight = 0.0f;
    float alone = 0.0f;  // the weights' sum where it is the only clip on a binding
    float time = 0.0f;
    bool unit = false;  // weight exactly 1
  };
  std::vector<FrameClip> frameClips_;  // layer by layer, in sampling order
  std::vector<int> frameKey_;          // their clips, -1 after each layer's: what a plan is made for
  // Where ApplyPlannedPose finds a written binding's value: the tracks summed for it (terms), in
  // the order the general pose sums them. Made for one choice of clips, while the structure
  // version and the property registrations stay as they were.
  struct PlanTerm {
    TrackCursor* cursor = nullptr;
    std::uint32_t frameClip = 0;
  };
  struct PlanStep {
    std::size_t binding = 0;
    Transform* target = nullptr;
    float* field = nullptr;  // the transform number written straight; nullptr: through the applier
    std::uint32_t firstTerm = 0;
    std::uint32_t endTerm = 0;
    TrackCursor* cursor = nullptr;  // the one term, when there is one; else terms are summed
    std::uint32_t frameClip = 0;
  };
  struct PosePlan {
    std::vector<int> key;
    std::uint64_t version = 0;
    unsigned registrations = 0;
    bool usable = false;
    std::vector<PlanStep> steps;
    std::vector<PlanTerm> terms;
  };
  PosePlan posePlan_;
  // A planned step's value this frame.
  static float PlannedValue(const PlanStep& step, const PlanTerm* terms, const FrameClip* frameClips,
                            SpanBasis& shared);
  std::vector<PoseSlot> pose_;
  std::vector<PoseSlot> layerPose_;
  std::vector<std::vector<std::size_t>> layerSlots_;  // per layer
  std::vector<std::size_t> poseSlots_;
  bool registered_ = false;
};

}  // namespace engine
