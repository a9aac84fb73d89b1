#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
class GameObject;
}  // namespace engine

// On the scene's event object: makes sure pointer events are delivered, and lets code give an
// object that can be hit one click handler. No template uses it today.
class EventUtil : public engine::Component {
 public:
  using ClickHandler = std::function<void(engine::PointerEventData&)>;

  void Start() override;

  // The object's pointer-event trigger then holds exactly one click entry, running `handler`.
  // Nothing happens (logged) when nothing on the object can be hit.
  static void AddClickEvent(engine::GameObject* object, ClickHandler handler);
  // Leaves the object's trigger with one empty click entry.
  static void RemoveClickEvent(engine::GameObject* object, const ClickHandler& handler);

 private:
  static bool CanBeHit(const engine::GameObject* object);
};
