#include "game/scene/UiFollowTarget.h"

#include "game/economy/ToolMgr.h"

void UiFollowTarget::SetTarget(engine::Transform* canvasRect, engine::Transform* target,
                               engine::Camera* camera) {
  canvas = canvasRect;
  tranTarget = target;
  worldCamera = camera;
  Place();
}

void UiFollowTarget::ClearTarget() {
  canvas = nullptr;
  tranTarget = nullptr;
  worldCamera = nullptr;
}

void UiFollowTarget::Update() {
  Place();
}

void UiFollowTarget::Place() {
  engine::Transform* rect = canvas.Get();
  engine::Transform* target = tranTarget.Get();
  engine::Camera* camera = worldCamera.Get();
  if (!rect || !target || !camera) return;
  const engine::Vec3 screen = camera->WorldToScreenPoint(target->position());
  const engine::Vec2 ui = ToolMgr::WorldPositionToUiPosition(*rect, {screen.x, screen.y});
  transform()->localPosition = {ui.x, ui.y, 0.0f};
}
