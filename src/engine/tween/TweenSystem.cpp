/*
 * Owns the tween items and steps the top-level ones once per update, leaving nested parts to their
 * sequence. New items enter items_ directly, or wait in pending_ while updating_ is set. Killing
 * only marks an item; Sweep frees it later, and does nothing while updating_ is set, so an item is
 * not destroyed beneath its own callback.
 */
#include "engine/tween/TweenSystem.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine {

TweenSystem& TweenSystem::Install(Application& app) {
  if (auto* existing = app.GetSystem<TweenSystem>()) return *existing;
  auto system = std::make_unique<TweenSystem>();
  TweenSystem& ref = *system;
  app.AddSystem(std::move(system));
  return ref;
}

TweenSystem* TweenSystem::Current() {
  Application* app = Application::Current();
  return app ? &Install(*app) : nullptr;
}

// The reference stays valid when the vectors grow or the item moves from pending_ to items_,
// because only the owning pointer moves.
template <typename T>
T& TweenSystem::Add() {
  auto item = std::make_unique<T>();
  T& ref = *item;
  (updating_ ? pending_ : items_).push_back(std::move(item));
  return ref;
}

ValueTween& TweenSystem::CreateValue() {
  return Add<ValueTween>();
}
SequenceTween& TweenSystem::CreateSequence() {
  return Add<SequenceTween>();
}

void TweenSystem::Update() {
  // Drops what was killed between updates before anything is stepped.
  Sweep();
  updating_ = true;
  const double scaled = Time::DeltaTime();
  const double unscaled = Time::UnscaledDeltaTime();
  // items_ does not grow while stepping: new tweens go to pending_.
  for (std::size_t i = 0; i < items_.size() && !runEnded_; ++i) {
    TweenItem& item = *items_[i];
    if (item.nested || item.paused || !item.IsAlive()) continue;
    item.Step(item.unscaled ? unscaled : scaled);
  }
  updating_ = false;
  Sweep();
}

void TweenSystem::Sweep() {
  if (updating_) return;
  if (runEnded_) {
    items_.clear();
    pending_.clear();
    runEnded_ = false;
    return;
  }
  // A finished top-level tween takes its nested parts with it.
  for (auto& item : items_) {
    // Completion alone does not free an item. Nested parts that completed are kept, since a
    // looping sequence rewinds and replays them.
    if (!item->nested && item->completed() && !item->killed()) item->Kill();
  }
  std::erase_if(items_, [](const std::unique_ptr<TweenItem>& item) { return item->killed(); });
  // Runs after the erase, so a pending item that was already killed stays until the next sweep.
  for (auto& item : pending_) items_.push_back(std::move(item));
  pending_.clear();
}

void TweenSystem::OnRunEnd() {
  // A run may end from inside a tween's callback; the items are freed once the step unwinds.
  for (auto& item : items_) item->Kill();
  for (auto& item : pending_) item->Kill();
  // During an update the Sweep below returns at once; this flag then stops the stepping loop and
  // makes the closing Sweep clear both lists.
  runEnded_ = true;
  Sweep();
}

template <typename Match>
int TweenSystem::KillMatching(Match&& match, bool complete) {
  // Completing runs callbacks that may make or kill tweens, so collect first and act by id.
  std::vector<ObjectId> chosen;
  for (const auto* list : {&items_, &pending_}) {
    for (const auto& item : *list) {
      if (!item->nested && item->IsAlive() && match(item->target)) chosen.push_back(item->GetId());
    }
  }
  int count = 0;
  // Hold the sweep off while completions run: a callback may end the run.
  const bool wasUpdating = updating_;
  updating_ = true;
  for (ObjectId id : chosen) {
    auto* item = dynamic_cast<TweenItem*>(Object::Resolve(id));
    // A callback of an earlier match may have ended this one, which then isn't counted.
    if (!item || !item->IsAlive()) continue;
    // If the item is inside its own step, both calls only leave requests, and it completes and
    // then dies as the step unwinds.
    if (complete) item->Complete();
    item->Kill();
    ++count;
  }
  // Stays true when called from a tween's callback during Update, which leaves the freeing to
  // Update's own sweep.
  updating_ = wasUpdating;
  Sweep();
  return count;
}

int TweenSystem::KillTarget(ObjectId target, bool complete) {
  // Tweens without a target hold a null id, so a null argument would match all of them.
  if (target.IsNull()) return 0;
  return KillMatching([target](ObjectId t) { return t == target; }, complete);
}

int TweenSystem::KillOnObject(const GameObject& object, bool complete) {
  const ObjectId objectId = object.GetId();
  return KillMatching(
      [&object, objectId](ObjectId t) {
        if (t.IsNull()) return false;
        if (t == objectId) return true;
        // A component that no longer resolves is not matched here; its tween ends on its next step
        // past the delay, through TargetGone.
        auto* component = dynamic_cast<Component*>(Object::Resolve(t));
        return component && component->gameObject() == &object;
      },
      complete);
}

bool TweenSystem::IsTweening(ObjectId target) const {
  if (target.IsNull()) return false;
  for (const auto* list : {&items_, &pending_}) {
    for (const auto& item : *list) {
      if (!item->nested && item->IsAlive() && item->target == target) return true;
    }
  }
  return false;
}

// Paused tweens and those still in their delay count as well.
int TweenSystem::ActiveCount() const {
  int count = 0;
  for (const auto* list : {&items_, &pending_}) {
    for (const auto& item : *list) {
      if (!item->nested && item->IsAlive()) ++count;
    }
  }
  return count;
}

}  // namespace engine
