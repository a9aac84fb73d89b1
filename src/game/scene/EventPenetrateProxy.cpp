/*
 * Turns a target image into a gap in a blocker's hit area. Awake resolves the target from its
 * path, and each hit test then checks the point against that image's current rectangle.
 */
#include "game/scene/EventPenetrateProxy.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/UiRect.h"

void EventPenetrateProxy::Awake() {
  // A target that is already set wins over the path.
  if (targetPath.empty() || target) return;
  engine::Transform* hole = transform()->Find(targetPath);
  if (hole) target = hole->gameObject()->GetComponent<engine::Image>();
  if (!target) engine::Log::Error("EventPenetrateProxy on " + name() + ": no image at " + targetPath);
}

bool EventPenetrateProxy::IsRaycastLocationValid(engine::Vec2 screenPoint) const {
  const engine::Image* hole = target.Get();
  if (!hole) return true;
  return !engine::UiRect::ContainsScreenPoint(*hole->transform(), screenPoint);
}
