#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"

// A hole in a full-screen blocker: taps inside the target image's rectangle fall through to what
// lies below, taps elsewhere are taken. Without a target the blocker takes every tap. No template
// uses it today.
class EventPenetrateProxy : public engine::Component, public engine::RaycastFilter {
 public:
  engine::Ref<engine::Image> target;
  // Template data: the hole's path below this object, taken into `target` when the object wakes.
  std::string targetPath;

  void Awake() override;
  bool IsRaycastLocationValid(engine::Vec2 screenPoint) const override;
};
