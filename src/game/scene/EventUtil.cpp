/*
 * Installs the event system and manages a single click entry on an object's event trigger. Start
 * does the installing; the two static methods can be called without an instance, and both first
 * check that the object has a graphic that takes raycasts. Each of them rebuilds the trigger's
 * whole list instead of editing one entry.
 */
#include "game/scene/EventUtil.h"

#include <utility>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Graphic.h"
#include "game/scene/Util.h"

void EventUtil::Start() {
  // The event system both hit-tests and reads the pointer here; installing finds one already there.
  if (engine::Application* app = engine::Application::Current()) engine::EventSystem::Install(*app);
}

// An object can be hit when it carries a graphic with raycasts on.
bool EventUtil::CanBeHit(const engine::GameObject* object) {
  // Null counts as not hittable, so both public methods accept it and merely log.
  if (!object) return false;
  const auto* graphic = object->GetComponent<engine::Graphic>();
  return graphic && graphic->raycastTarget;
}

void EventUtil::AddClickEvent(engine::GameObject* object, ClickHandler handler) {
  if (!CanBeHit(object)) {
    engine::Log::Info("no box collider");
    return;
  }
  engine::EventTrigger* trigger = Util::AddMissingComponent<engine::EventTrigger>(object);
  // This drops entries for every event type, so drag or press listeners on the same trigger go
  // too.
  trigger->triggers.clear();
  engine::EventTrigger::Entry entry;
  entry.eventID = engine::EventTriggerType::PointerClick;
  entry.callback.AddListener(std::move(handler));
  trigger->triggers.push_back(std::move(entry));
}

// The handler is ignored, since std::function objects can't be compared with each other; whatever
// click handler is set gets removed.
void EventUtil::RemoveClickEvent(engine::GameObject* object, const ClickHandler& /*handler*/) {
  if (!CanBeHit(object)) {
    engine::Log::Info("no box collider");
    return;
  }
  // Unlike adding, removing never creates a trigger.
  auto* trigger = object->GetComponent<engine::EventTrigger>();
  if (!trigger) {
    engine::Log::Info("no EventTrigger");
    return;
  }
  trigger->triggers.clear();
  engine::EventTrigger::Entry entry;
  entry.eventID = engine::EventTriggerType::PointerClick;
  trigger->triggers.push_back(std::move(entry));
}
