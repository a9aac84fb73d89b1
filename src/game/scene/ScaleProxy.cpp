#include "game/scene/ScaleProxy.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

void ScaleProxy::Awake() {
  local = transform()->localScale;
  timer = local.x;
  isScale = true;
}

// The bound is tested after the scale is applied, so a frame may overshoot it by dt * speed.
void ScaleProxy::Update() {
  const float step = engine::Time::DeltaTime() * speed;
  if (isScale) {
    timer += step;
    transform()->localScale = {timer, timer, timer};
    if (timer >= maxScale) isScale = false;
  } else {
    timer -= step;
    transform()->localScale = {timer, timer, timer};
    if (timer <= minScale) isScale = true;
  }
}
