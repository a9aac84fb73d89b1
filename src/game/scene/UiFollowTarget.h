#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "game/tables/GuideId.h"

// Keeps an interface object over a scene object: every frame its local position becomes the
// target's point as the camera shows it, mapped into the canvas rectangle. No template uses it
// today.
class UiFollowTarget : public engine::Component {
 public:
  engine::Ref<engine::Transform> canvas;
  engine::Ref<engine::Transform> tranTarget;
  engine::Ref<engine::Camera> worldCamera;
  GuideId Id{};

  // Stores all three and places the object at once.
  void SetTarget(engine::Transform* canvasRect, engine::Transform* target, engine::Camera* camera);
  void ClearTarget();
  void Update() override;

 private:
  void Place();
};
