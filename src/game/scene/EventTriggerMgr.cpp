/*
 * Relays pointer input from a catcher object to the message bus and to the objects below it. Start
 * registers the press, drag and release handlers on an event trigger, while clicks arrive through
 * OnPointerClick. The canClick flag links the two: a press sets it, a drag clears it, and the
 * click reads it.
 */
#include "game/scene/EventTriggerMgr.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "game/frame/Send.h"
#include "game/scene/Util.h"

void EventTriggerMgr::Start() {
  // An existing trigger is reused, so listeners it already has stay beside these.
  engine::EventTrigger* trigger = Util::AddMissingComponent<engine::EventTrigger>(gameObject());
  eventTrigger = trigger;
  Util::AddListener(
      trigger, engine::EventTriggerType::PointerDown, [this](engine::PointerEventData& e) { OnCtrlDown(e); },
      engine::ListenerKey::Of<&EventTriggerMgr::OnCtrlDown>(this));
  Util::AddListener(
      trigger, engine::EventTriggerType::Drag, [this](engine::PointerEventData& e) { OnCtrlDrag(e); },
      engine::ListenerKey::Of<&EventTriggerMgr::OnCtrlDrag>(this));
  Util::AddListener(
      trigger, engine::EventTriggerType::PointerUp, [this](engine::PointerEventData& e) { OnCtrlUp(e); },
      engine::ListenerKey::Of<&EventTriggerMgr::OnCtrlUp>(this));
}

void EventTriggerMgr::OnCtrlDown(engine::PointerEventData& eventData) {
  // The payload carries the event itself, and GarageLerpMove reads it back by that exact type.
  Send::SendMsg(SendType::CtrlDown, Payload{eventData});
  canClick = true;
}

void EventTriggerMgr::OnCtrlDrag(engine::PointerEventData& eventData) {
  // One drag event is enough to rule out the click, however short the movement.
  canClick = false;
  Send::SendMsg(SendType::CtrlDrag, Payload{eventData});
}

void EventTriggerMgr::OnCtrlUp(engine::PointerEventData& eventData) {
  // canClick is left alone here so that a click delivered after the release can still tell a tap
  // from a drag.
  Send::SendMsg(SendType::CtrlUp, Payload{eventData});
}

void EventTriggerMgr::OnPointerClick(engine::PointerEventData& eventData) {
  if (canClick) PassClickThrough(eventData);
}

// The tap goes to the first thing under the pointer that is not the catcher, and to that alone.
void EventTriggerMgr::PassClickThrough(engine::PointerEventData& eventData) {
  engine::EventSystem* events = engine::EventSystem::Current();
  if (!events) return;
  // Raycasts again at the pointer's position, because the event itself names only the catcher as
  // hit.
  const std::vector<engine::RaycastResult> hits = events->RaycastAll(eventData.position);
  const engine::GameObject* catcher = eventData.currentRaycast.Get();
  for (const engine::RaycastResult& hit : hits) {
    // Both the object the event hit and this component's own object are skipped; handing the click
    // back to this object would run OnPointerClick again without end.
    if (!hit.gameObject || hit.gameObject == catcher || hit.gameObject == gameObject()) continue;
    engine::EventSystem::Execute<engine::PointerClickHandler>(hit.gameObject, eventData,
                                                              &engine::PointerClickHandler::OnPointerClick);
    // Stops after the first object even if it has no click handler, so nothing further down is
    // tried.
    return;
  }
}
