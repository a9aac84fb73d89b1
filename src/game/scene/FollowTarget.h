#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectSnapshot.h"

// Keeps its object on a target's position (rotation and scale untouched) while a target is set.
// Interface nodes follow an interface target's on-screen pivot, scene objects its scene position.
class FollowTarget : public engine::Component {
 public:
  engine::Ref<engine::Transform> target;

  // Stores the target and moves there at once; null stops following where the object is.
  void SetTarget(engine::Transform* newTarget);
  void Update() override;

 private:
  void Follow();
  void FollowNow(engine::Transform& followed);

  // Both places as they were after a follow that moved nothing: while every value they are made of
  // is the same, following again would not move anything either.
  engine::RectSnapshot settled_;
};
