#pragma once

#include <memory>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/tween/TweenItem.h"

namespace engine {

class GameObject;

// Owns and steps every tween of the application, once per frame after the routines: scaled tweens by
// the game's frame time, unscaled ones by the real frame time (they run while the time scale is 0).
// A run's end drops every tween without callbacks.
//
// It installs itself into the current application the first time a tween is made (Current), so a
// bare Application with BeginRun is enough; a boot that wants the frame order fixed calls Install
// before anything else adds its systems.
class TweenSystem final : public FrameSystem {
 public:
  // Finds or adds the system of `app`.
  static TweenSystem& Install(Application& app);
  // The system of the current application (installed on first use); nullptr without an application.
  static TweenSystem* Current();

  ValueTween& CreateValue();
  SequenceTween& CreateSequence();

  void Update() override;
  void OnRunEnd() override;

  // Kills (or completes, then kills) every top-level tween whose target is `target`. Returns how many.
  int KillTarget(ObjectId target, bool complete);
  // The same for targets that are `object` itself or one of its components.
  int KillOnObject(const GameObject& object, bool complete);
  bool IsTweening(ObjectId target) const;
  // Top-level tweens still to play.
  int ActiveCount() const;

 private:
  template <typename T>
  T& Add();
  void Sweep();
  template <typename Match>
  int KillMatching(Match&& match, bool complete);

  std::vector<std::unique_ptr<TweenItem>> items_;
  // Tweens made while the system is stepping wait here, and play from the next frame.
  std::vector<std::unique_ptr<TweenItem>> pending_;
  bool updating_ = false;
  bool runEnded_ = false;
};

}  // namespace engine
