#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// A short celebration for a milestone (a person unlocked, an exercise done): a burst of coins that
// springs out where it happened and flies to the energy counter, with the celebration sound. Each
// burst is a pooled instance that goes back to the pool once its coins have arrived.
class CelebrationEffect : public engine::Component {
 public:
  static constexpr const char* kPoolPath = "FX";
  static constexpr const char* kPrefabName = "CoinBurst";
  // Where the coins go when the caller names no place: the energy counter at the top of the screen.
  static constexpr engine::Vec2 kCounterPoint{540.0f, 1830.0f};

  // Bursts on `canvas` at `from` (reference pixels) towards `to`. Null when the burst template is
  // missing (logged by the pool); the sound plays either way.
  static CelebrationEffect* Play(engine::Transform* canvas, engine::Vec2 from,
                                 engine::Vec2 to = kCounterPoint);
  // The centre of `control` on the screen, or the counter when the control is not on the screen;
  // take it before the control moves or hides.
  static engine::Vec2 BurstPoint(const engine::GameObject* control);
  // Bursts on the system canvas, over every window, at `from` (reference pixels).
  static CelebrationEffect* PlayAt(engine::Vec2 from);

  bool IsPlaying() const { return playing_; }

 private:
  void Start(engine::Vec2 from, engine::Vec2 to);

  bool playing_ = false;
};
