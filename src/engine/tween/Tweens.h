#pragma once

#include <functional>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace engine {

class GameObject;
class Transform;

// Where game code makes tweens. Every call goes to the tween system of the current application
// (installed on first use). Without an application nothing is made: the error is logged and the
// handle returned is dead, so chained settings on it do nothing.
//
// A tween reads its start value when it starts (after its delay), so tweens chained in a sequence
// each start where the previous one ended. Scaled game time unless SetUpdate(true); OutQuad unless
// SetEase says otherwise.
class Tweens {
 public:
  static Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float seconds);
  static Tween To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 end, float seconds);
  static Tween To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end, float seconds);
  // Each channel separately.
  static Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color end, float seconds);
  // Only the alpha of a colour; the other channels are read fresh on every step and left alone.
  static Tween FadeTo(std::function<Color()> getter, std::function<void(Color)> setter, float alpha,
                      float seconds);

  // Transform tweens; each is targeted at the transform (killed with it, found by Kill(transform)).
  static Tween LocalMove(Transform* transform, Vec3 end, float seconds);
  static Tween LocalMoveX(Transform* transform, float x, float seconds);
  static Tween LocalMoveY(Transform* transform, float y, float seconds);
  // Scene-space position.
  static Tween Move(Transform* transform, Vec3 end, float seconds);
  static Tween MoveX(Transform* transform, float x, float seconds);
  static Tween AnchorPos(Transform* transform, Vec2 end, float seconds);
  static Tween AnchorPosX(Transform* transform, float x, float seconds);
  static Tween AnchorPosY(Transform* transform, float y, float seconds);
  static Tween Scale(Transform* transform, float uniform, float seconds);
  static Tween Scale(Transform* transform, Vec3 end, float seconds);
  // Degrees about z, taken literally (no shortest-way wrap), so 0 → -1800 turns five times.
  static Tween LocalRotate(Transform* transform, float degrees, float seconds);

  static engine::Sequence Sequence();

  // Kills every tween and sequence targeted at `target`; with complete they first jump to their end
  // and run OnComplete. Returns how many.
  static int Kill(const Object* target, bool complete = false);
  // The same for tweens targeted at the object itself or any of its components.
  static int KillOnObject(const GameObject* object, bool complete = false);
  static bool IsTweening(const Object* target);
  // Top-level tweens and sequences still to play.
  static int ActiveCount();
};

}  // namespace engine
