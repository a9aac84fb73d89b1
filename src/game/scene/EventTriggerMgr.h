#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
class EventTrigger;
}  // namespace engine

// Sits on a full-screen input catcher: every press, drag and release on it goes out on the bus
// (CtrlDown, CtrlDrag, CtrlUp, with the pointer event), and a tap that was no drag is handed on to
// whatever lies beneath the catcher, so the catcher never swallows a tap. No template uses it today.
class EventTriggerMgr : public engine::Component, public engine::PointerClickHandler {
 public:
  engine::Ref<engine::EventTrigger> eventTrigger;
  // No drag since the last press.
  bool canClick = false;
  // Not used by the catcher.
  engine::Vec2 downPoint{};
  engine::Vec3 initPos{};
  float speed = 0.0f;

  void Start() override;
  void OnCtrlDown(engine::PointerEventData& eventData);
  void OnCtrlDrag(engine::PointerEventData& eventData);
  void OnCtrlUp(engine::PointerEventData& eventData);
  void OnPointerClick(engine::PointerEventData& eventData) override;

 private:
  void PassClickThrough(engine::PointerEventData& eventData);
};
