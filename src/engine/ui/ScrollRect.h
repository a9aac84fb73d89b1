#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectSnapshot.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/UiLayout.h"

namespace engine {

class Transform;

// Unrestricted lets the content go anywhere; Clamped keeps the view inside the content. Elastic is
// accepted from templates and behaves as Clamped.
enum class ScrollMovement { Unrestricted, Elastic, Clamped };

// A scroll view: the content moves under the viewport with drags, with inertia after release
// (unscaled time), and with the mouse wheel. Normalised positions run 0..1 (vertical: 1 = top,
// horizontal: 0 = left). The content is expected to be a child of the viewport, unrotated.
class ScrollRect : public Component,
                   public InitializePotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
 public:
  // Set directly, or found at these paths below this object. Without a viewport the view is this
  // object's own rect.
  Transform* content = nullptr;
  Transform* viewport = nullptr;
  std::string contentPath;
  std::string viewportPath;
  bool horizontal = false;
  bool vertical = true;
  ScrollMovement movementType = ScrollMovement::Clamped;
  bool inertia = true;
  float decelerationRate = 0.135f;  // share of the speed left after one second
  float scrollSensitivity = 1.0f;   // multiplies wheel movement
  Vec2 velocity{};                  // viewport units per second
  UiEvent<Vec2> onValueChanged;

  Vec2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
  void SetNormalizedPosition(Vec2 position);
  float horizontalNormalizedPosition() const;
  float verticalNormalizedPosition() const;
  // Clamped to 0..1; a value that is not a number changes nothing.
  void SetHorizontalNormalizedPosition(float value);
  void SetVerticalNormalizedPosition(float value);
  void StopMovement() { velocity = {}; }
  bool IsDragging() const { return dragging_; }

  void OnInitializePotentialDrag(PointerEventData& data) override;
  void OnBeginDrag(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnEndDrag(PointerEventData& data) override;
  void OnScroll(PointerEventData& data) override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  Transform* Content() const;
  struct Bounds {
    Vec2 min;
    Vec2 max;
    Vec2 Size() const { return max - min; }
  };
  Transform* View() const;
  // Both in the viewport's own space; the content bounds grown to the view where they are smaller.
  bool ComputeBounds(Bounds& view, Bounds& content) const;
  float NormalizedOnAxis(int axis) const;
  void SetNormalizedOnAxis(int axis, float value);
  // Moves the content by a viewport-space offset.
  void MoveContent(Vec2 offset);
  // How far the content must move to cover the view again (Clamped), per enabled axis.
  Vec2 OverrunOffset() const;
  void ClampContent();
  bool ViewPoint(Vec2 screenPoint, Vec2& local) const;
  Vec2 ContentOrigin() const;

  bool dragging_ = false;
  Vec2 pointerStart_{};
  Vec2 contentStart_{};  // content origin in viewport space at drag start
  Vec2 previousOrigin_{};
  bool hasPrevious_ = false;
  // The content origin the last bounds were computed with, until the content moves again: the
  // frame's settle step reads it back instead of placing both rects once more.
  mutable Vec2 boundsOrigin_{};
  mutable bool boundsOriginValid_ = false;
  mutable UiLayout::Plan layoutPlan_;
  // The bounds last computed, and what they were computed from: while every value a layout and
  // placement of the content and the view would read is the same, bit for bit, as after a layout
  // that changed nothing, laying out and placing again would give these same bounds.
  struct BoundsMemo {
    RectSnapshot inputs;
    Bounds view;
    Bounds content;
    Vec2 origin;
  };
  mutable BoundsMemo boundsMemo_;
};

}  // namespace engine
