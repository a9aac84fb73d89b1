#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/ComponentCast.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class GameObject;
class Graphic;
class Scene;

// Keys a control may answer to. The window maps its keyboard here; scripts and tests press them
// directly.
enum class Key { Space, Enter };

struct RaycastResult {
  GameObject* gameObject = nullptr;
  Graphic* graphic = nullptr;
  // 0 for the topmost hit, counting down the stack.
  int depth = 0;
  Vec2 screenPosition{};
};

// Turns pointer input into interface events. Positions are reference pixels (origin bottom-left,
// y up): the window maps its pixels there, and a headless script taps the same coordinates.
//
// Hit testing runs from the topmost graphic down; the first graphic with raycastTarget set under
// the point (inside its masks, not under a canvas group that lets the pointer through, and
// accepted by any RaycastFilter on its object) takes the hit and hides everything below. The
// press goes to the nearest object up from that hit that handles presses (or clicks); drags to
// the nearest that handles drags (a ScrollRect, an EventTrigger). A click is a press and a release
// on the same target with no drag in between; moving dragThreshold or more from the press point
// starts a drag and rules the click out.
//
// One per application: Install adds it as a frame system; Current finds the current one.
class EventSystem final : public FrameSystem {
 public:
  static EventSystem& Install(Application& app);
  // The event system of the current application, or none.
  static EventSystem* Current();

  float dragThreshold = 10.0f;

  void PointerDown(Vec2 position, PointerButton button = PointerButton::Left);
  void PointerMove(Vec2 position);
  void PointerUp(Vec2 position);
  // Wheel movement in reference pixels; y > 0 scrolls towards the top.
  void Scroll(Vec2 position, Vec2 delta);
  // A press and a release at one point.
  void Tap(Vec2 position);
  bool IsPointerDown() const { return pressed_; }
  Vec2 PointerPosition() const { return data_.position; }

  // Every graphic under the point that takes hits, topmost first.
  std::vector<RaycastResult> RaycastAll(Vec2 position);
  // The topmost hit object, or none.
  GameObject* TopmostHit(Vec2 position);
  // The object a press at this point would go to (none when the topmost hit handles no press).
  GameObject* PressTargetAt(Vec2 position);
  // True when a press at `position` would land on something other than `control` or its
  // children (a pop-up, a mask, nothing at all).
  bool IsCovered(const GameObject& control, Vec2 position);
  // A control's on-screen rectangle in reference pixels; none when it is not on a canvas or not
  // active.
  static std::optional<Rect> ScreenRect(const GameObject& control);

  // Finds the nearest object from `from` upwards with an enabled component of handler type H.
  template <typename H>
  static GameObject* GetEventHandler(GameObject* from);
  // Calls every enabled H of `target` (only that object). Returns whether any was called.
  template <typename H>
  static bool Execute(GameObject* target, PointerEventData& data, void (H::*method)(PointerEventData&));
  // Executes on the nearest handler up the hierarchy; returns the object that handled it.
  template <typename H>
  static GameObject* ExecuteHierarchy(GameObject* from, PointerEventData& data,
                                      void (H::*method)(PointerEventData&));

  // Every press, with where it began, after it was delivered (touch feedback listens here).
  UiEvent<Vec2> onPointerDown;

  // The back button (Escape in a window). Listeners run once per press; the count is for tests.
  UiEvent<> onBack;
  void PressBack();
  int BackPresses() const { return backPresses_; }

  // A key press (not its auto-repeat). Controls that answer to keys listen here.
  UiEvent<Key> onKey;
  void PressKey(Key key);

  // Plays a button's click sound; the game installs how (its sound manager).
  std::function<void(const std::string&)> clickSoundPlayer;
  void PlayClickSound(const std::string& name) const;

  void Update() override {}
  void OnRunEnd() override;

 private:
  void BeginDragIfMoved();
  void UpdateHover(GameObject* over);
  Scene* ActiveScene() const;

  PointerEventData data_;
  bool pressed_ = false;
  Ref<GameObject> hovered_;
  int backPresses_ = 0;
};

template <typename H>
GameObject* EventSystem::GetEventHandler(GameObject* from) {
  for (GameObject* go = from; go;
       go = go->transform()->parent() ? go->transform()->parent()->gameObject() : nullptr) {
    for (const auto& c : go->Components()) {
      if (ComponentCast<H>(c.get()) && c->isActiveAndEnabled()) return go;
    }
  }
  return nullptr;
}

template <typename H>
bool EventSystem::Execute(GameObject* target, PointerEventData& data, void (H::*method)(PointerEventData&)) {
  if (!target) return false;
  // Collected first by id: a handler may remove or destroy components while we call them.
  std::vector<ObjectId> ids;
  for (const auto& c : target->Components()) {
    if (ComponentCast<H>(c.get()) && c->isActiveAndEnabled()) ids.push_back(c->GetId());
  }
  bool any = false;
  for (const ObjectId id : ids) {
    auto* component = dynamic_cast<Component*>(Object::Resolve(id));
    auto* handler = dynamic_cast<H*>(component);
    if (!handler || !component->isActiveAndEnabled()) continue;
    (handler->*method)(data);
    any = true;
  }
  return any;
}

template <typename H>
GameObject* EventSystem::ExecuteHierarchy(GameObject* from, PointerEventData& data,
                                          void (H::*method)(PointerEventData&)) {
  GameObject* handler = GetEventHandler<H>(from);
  if (handler) Execute<H>(handler, data, method);
  return handler;
}

}  // namespace engine
