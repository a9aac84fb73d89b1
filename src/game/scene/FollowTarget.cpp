#include "game/scene/FollowTarget.h"

#include "engine/ui/UiRect.h"

void FollowTarget::SetTarget(engine::Transform* newTarget) {
  target = newTarget;
  Follow();
}

void FollowTarget::Update() {
  Follow();
}

void FollowTarget::Follow() {
  engine::Transform* followed = target.Get();
  if (!followed) return;
  const auto targetPivot = engine::UiRect::WorldPivot(*followed);
  if (targetPivot && engine::UiRect::SetWorldPivot(*transform(), *targetPivot)) return;
  transform()->SetPosition(followed->position());
}
