/*
 * Copies a target's place to this object, on SetTarget and then every frame, and skips the work
 * once nothing changes.
 */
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
  engine::Transform& self = *transform();
  if (settled_.Matches(self, *followed)) return;
  // Taken before the move, so the check afterwards shows whether following changed anything; if it
  // did, the snapshot is cleared and the next frame follows again.
  settled_.TakeChains(self, *followed);
  FollowNow(*followed);
  if (!settled_.Matches(self, *followed)) settled_.Clear();
}

void FollowTarget::FollowNow(engine::Transform& followed) {
  const auto targetPivot = engine::UiRect::WorldPivot(followed);
  // Falls through to scene positions when either side can't be handled as an interface node.
  if (targetPivot && engine::UiRect::SetWorldPivot(*transform(), *targetPivot)) return;
  transform()->SetPosition(followed.position());
}
