/*
 * Keeps lists of the animators and particle systems that signed up and steps them once per Update,
 * animators first. Register puts a component in its list and sets its registered_ flag; StepAll
 * drops a component it finds inactive and clears the flag, so that enabling it again can sign it
 * up anew. Current installs the system into the running application on demand, so components need
 * no set-up.
 */
#include "engine/anim/AnimationSystem.h"

#include <memory>

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Time.h"

namespace engine {

// Steps the live, active members of `list` and forgets the rest, which sign up again when enabled.
template <typename T, typename Step>
void AnimationSystem::StepAll(std::vector<Ref<T>>& list, Step&& step) {
  const float scaled = Time::DeltaTime();
  const float unscaled = Time::UnscaledDeltaTime();
  // Index loop: a step may enable another component, which signs up at the end.
  for (std::size_t i = 0; i < list.size(); ++i) {
    T* item = list[i].Get();
    if (!item) continue;
    if (!item->isActiveAndEnabled()) {
      item->registered_ = false;
      list[i].Reset();
      continue;
    }
    step(*item, item->unscaledTime ? unscaled : scaled);
  }
  // Entries are emptied in the loop and erased only here, so indices stay put while steps run and
  // may append.
  std::erase_if(list, [](const Ref<T>& r) { return !r; });
}

AnimationSystem& AnimationSystem::Install(Application& app) {
  if (auto* existing = app.GetSystem<AnimationSystem>()) return *existing;
  auto system = std::make_unique<AnimationSystem>();
  AnimationSystem& ref = *system;
  app.AddSystem(std::move(system));
  return ref;
}

AnimationSystem* AnimationSystem::Current() {
  Application* app = Application::Current();
  return app ? &Install(*app) : nullptr;
}

void AnimationSystem::Register(Animator* animator) {
  // The flag keeps a component from being listed, and so stepped, twice.
  if (!animator || animator->registered_) return;
  animator->registered_ = true;
  animators_.emplace_back(animator);
}

void AnimationSystem::Register(ParticleSystem* particles) {
  if (!particles || particles->registered_) return;
  particles->registered_ = true;
  particles_.emplace_back(particles);
}

void AnimationSystem::Update() {
  StepAll(animators_, [](Animator& a, float dt) { a.Advance(dt); });
  StepAll(particles_, [](ParticleSystem& p, float dt) { p.Simulate(dt); });
}

void AnimationSystem::OnRunEnd() {
  animators_.clear();
  particles_.clear();
}

}  // namespace engine
