#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

enum class PointerButton { Left, Right, Middle };

// What a pointer did, as handed to handlers. Positions are reference pixels (origin bottom-left,
// y up); the same values travel in game messages, so it is a plain copyable value.
struct PointerEventData {
  int pointerId = 0;
  PointerButton button = PointerButton::Left;
  Vec2 position{};
  Vec2 delta{};          // since the previous pointer event
  Vec2 pressPosition{};  // where the current press began
  Vec2 scrollDelta{};    // wheel movement in reference pixels; y > 0 scrolls towards the top
  bool dragging = false;
  bool eligibleForClick = false;
  // The topmost object under the pointer at this event (the first raycast hit).
  Ref<GameObject> currentRaycast;
  // The object that took the press, and the one receiving drags.
  Ref<GameObject> pointerPress;
  Ref<GameObject> pointerDrag;
  bool used = false;
  void Use() { used = true; }
};

// Kinds of pointer events a component can take. A component implements the interfaces of the
// events it wants; the event system finds the nearest one up the hierarchy from what was hit.
class PointerEnterHandler {
 public:
  virtual ~PointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& data) = 0;
};
class PointerExitHandler {
 public:
  virtual ~PointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& data) = 0;
};
class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& data) = 0;
};
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& data) = 0;
};
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& data) = 0;
};
class InitializePotentialDragHandler {
 public:
  virtual ~InitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnDrag(PointerEventData& data) = 0;
};
class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& data) = 0;
};
class DropHandler {
 public:
  virtual ~DropHandler() = default;
  virtual void OnDrop(PointerEventData& data) = 0;
};
class ScrollHandler {
 public:
  virtual ~ScrollHandler() = default;
  virtual void OnScroll(PointerEventData& data) = 0;
};

// A component on a graphic's object that can refuse a hit at some points (a hole in a blocker).
class RaycastFilter {
 public:
  virtual ~RaycastFilter() = default;
  // `screenPoint` is in reference pixels.
  virtual bool IsRaycastLocationValid(Vec2 screenPoint) const = 0;
};

}  // namespace engine
