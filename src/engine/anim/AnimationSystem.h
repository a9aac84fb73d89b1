#pragma once

#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Object.h"

namespace engine {

class Animator;
class ParticleSystem;

// Moves every active animator, then every active particle system, once per frame after the
// routines and the tweens (when the tween system was installed first). Components sign themselves
// up when they are first enabled; inactive ones are left alone and keep their state.
//
// It installs itself into the current application on first use, like the tween system; a boot that
// wants the frame order fixed calls Install in that order.
class AnimationSystem final : public FrameSystem {
 public:
  static AnimationSystem& Install(Application& app);
  static AnimationSystem* Current();

  void Register(Animator* animator);
  void Register(ParticleSystem* particles);

  void Update() override;
  void OnRunEnd() override;

 private:
  template <typename T, typename Step>
  static void StepAll(std::vector<Ref<T>>& list, Step&& step);

  std::vector<Ref<Animator>> animators_;
  std::vector<Ref<ParticleSystem>> particles_;
};

}  // namespace engine
