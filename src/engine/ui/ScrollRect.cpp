/*
 * Slides a content node behind a viewport by drag, wheel, coasting or normalized position. All of
 * these end in MoveContent, which takes an offset in the viewport's own units and writes the
 * content's anchoredPosition. ComputeBounds lays the content out when its inputs changed and
 * yields both rectangles, from which overrun and normalized positions follow. LateUpdate measures
 * velocity during a drag, coasts after it, pulls content back inside and raises onValueChanged
 * once the origin has moved.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiRect.h"

namespace engine {
namespace {

constexpr float kEpsilon = 0.001f;
// Below this speed (viewport units per second) coasting stops.
constexpr float kStopSpeed = 1.0f;

float& At(Vec2& v, int axis) {
  return axis == 0 ? v.x : v.y;
}
float At(const Vec2& v, int axis) {
  return axis == 0 ? v.x : v.y;
}

}  // namespace

// Resolves contentPath on first need and keeps the result; while the lookup finds nothing, it is
// tried again on each call.
Transform* ScrollRect::Content() const {
  auto* self = const_cast<ScrollRect*>(this);
  if (!self->content && !contentPath.empty()) self->content = transform()->Find(contentPath);
  return content;
}

Transform* ScrollRect::View() const {
  auto* self = const_cast<ScrollRect*>(this);
  if (!self->viewport && !viewportPath.empty()) self->viewport = transform()->Find(viewportPath);
  return viewport ? viewport : transform();
}

// Both rectangles come out in the viewport's local space. The result is reused while the snapshot
// matches, so every failure path below clears the snapshot, or old bounds would pass for current
// ones.
bool ScrollRect::ComputeBounds(Bounds& view, Bounds& contentBounds) const {
  boundsOriginValid_ = false;
  if (!Content()) return false;
  const Transform& viewTransform = *View();
  if (boundsMemo_.inputs.Matches(*content, viewTransform)) {
    view = boundsMemo_.view;
    contentBounds = boundsMemo_.content;
    boundsOrigin_ = boundsMemo_.origin;
    boundsOriginValid_ = true;
    return true;
  }
  // Taken before the layout, so that the comparison after it shows whether the layout itself wrote
  // to any input.
  boundsMemo_.inputs.Take(*content, viewTransform);
  UiLayout::Rebuild(*content, layoutPlan_);
  // Only a layout that left everything as it was is known to leave it so when run again.
  if (!boundsMemo_.inputs.Matches(*content, viewTransform)) boundsMemo_.inputs.Clear();
  const auto viewNode = UiRect::Compute(viewTransform);
  const auto contentNode = UiRect::Compute(*content);
  if (!viewNode || !contentNode) {
    boundsMemo_.inputs.Clear();
    return false;
  }
  bool ok = false;
  const Affine2 toView = viewNode->world.Inverse(&ok);
  if (!ok) {
    boundsMemo_.inputs.Clear();
    return false;
  }
  const Rect c = UiRect::Bounds(toView * contentNode->world, contentNode->rect);
  boundsOrigin_ = {c.x, c.y};  // what ContentOrigin would say now
  boundsOriginValid_ = true;
  const Rect& v = viewNode->rect;
  view = {{v.x, v.y}, {v.x + v.width, v.y + v.height}};
  contentBounds = {{c.x, c.y}, {c.x + c.width, c.y + c.height}};
  // Content smaller than the view counts as the view's size, placed by its pivot.
  for (int axis = 0; axis < 2; ++axis) {
    // Example: view 0..100, content 60..100, pivot 1. The excess is 60, the centre 80 - 60 * 0.5 =
    // 50, and the bounds become 0..100, so top-aligned content counts as in place.
    const float viewSize = At(view.Size(), axis);
    const float size = At(contentBounds.Size(), axis);
    const float excess = viewSize - size;
    if (excess <= 0) continue;
    const float centre = (At(contentBounds.min, axis) + At(contentBounds.max, axis)) * 0.5f -
                         excess * (At(content->pivot, axis) - 0.5f);
    At(contentBounds.min, axis) = centre - viewSize * 0.5f;
    At(contentBounds.max, axis) = centre + viewSize * 0.5f;
  }
  boundsMemo_.view = view;
  boundsMemo_.content = contentBounds;
  boundsMemo_.origin = boundsOrigin_;
  return true;
}

// 0 shows the content's low edge (left or bottom), 1 its high edge. With 300 hidden and the
// content starting 75 below the view's minimum, the result is 0.25. It isn't clamped, so overrun
// content gives values outside 0..1.
float ScrollRect::NormalizedOnAxis(int axis) const {
  Bounds view;
  Bounds contentBounds;
  if (!ComputeBounds(view, contentBounds)) return 0.0f;
  const float hidden = At(contentBounds.Size(), axis) - At(view.Size(), axis);
  if (std::abs(hidden) < kEpsilon)
    return At(view.min, axis) > At(contentBounds.min, axis) + kEpsilon ? 1.0f : 0.0f;
  return (At(view.min, axis) - At(contentBounds.min, axis)) / hidden;
}

void ScrollRect::SetNormalizedOnAxis(int axis, float value) {
  // Must precede the clamp, which lets NaN through into the content's position.
  if (!std::isfinite(value)) return;
  value = std::clamp(value, 0.0f, 1.0f);
  Bounds view;
  Bounds contentBounds;
  if (!ComputeBounds(view, contentBounds)) return;
  const float hidden = At(contentBounds.Size(), axis) - At(view.Size(), axis);
  // Distance from the content's present low edge to the wanted one: view minimum 0, value 0.25 and
  // 300 hidden want -75, so content at -300 moves by 225.
  const float delta = (At(view.min, axis) - value * hidden) - At(contentBounds.min, axis);
  if (std::abs(delta) < kEpsilon) return;
  Vec2 offset{};
  At(offset, axis) = delta;
  MoveContent(offset);
}

float ScrollRect::horizontalNormalizedPosition() const {
  return NormalizedOnAxis(0);
}
float ScrollRect::verticalNormalizedPosition() const {
  return NormalizedOnAxis(1);
}
void ScrollRect::SetHorizontalNormalizedPosition(float value) {
  SetNormalizedOnAxis(0, value);
}
void ScrollRect::SetVerticalNormalizedPosition(float value) {
  SetNormalizedOnAxis(1, value);
}
void ScrollRect::SetNormalizedPosition(Vec2 position) {
  SetNormalizedOnAxis(0, position.x);
  // Computes the bounds afresh, since the horizontal step may have moved the content.
  SetNormalizedOnAxis(1, position.y);
}

// The offset goes from view space to canvas space, then into the space of the content's parent,
// where anchoredPosition is measured. If either node has no rect or the parent can't be inverted,
// the content stays or the step is skipped accordingly.
void ScrollRect::MoveContent(Vec2 offset) {
  if (!Content() || (offset.x == 0 && offset.y == 0)) return;
  const auto viewNode = UiRect::Compute(*View());
  if (!viewNode) return;
  const Vec2 onScreen = viewNode->world.ApplyVector(offset);
  Affine2 parentLinear;
  if (content->parent()) {
    if (const auto parentNode = UiRect::Compute(*content->parent())) parentLinear = parentNode->world;
  }
  // An offset is a direction: the parent's translation must not shift it.
  parentLinear.tx = 0;
  parentLinear.ty = 0;
  bool ok = false;
  const Affine2 inverse = parentLinear.Inverse(&ok);
  if (!ok) return;
  content->anchoredPosition = content->anchoredPosition + inverse.Apply(onScreen);
  boundsOriginValid_ = false;
}

// The offset that brings overrun content back to the view's edge; zero on a disabled axis. For a
// view of 0..100, content at 20..420 gives -20 and content at -350..50 gives 50. ComputeBounds
// widens small content to the view's size, so at most one edge per axis is inside.
Vec2 ScrollRect::OverrunOffset() const {
  Bounds view;
  Bounds contentBounds;
  Vec2 offset{};
  if (!ComputeBounds(view, contentBounds)) return offset;
  const bool enabled[2] = {horizontal, vertical};
  for (int axis = 0; axis < 2; ++axis) {
    if (!enabled[axis]) continue;
    if (At(contentBounds.min, axis) > At(view.min, axis) + kEpsilon) {
      At(offset, axis) = At(view.min, axis) - At(contentBounds.min, axis);
    } else if (At(contentBounds.max, axis) < At(view.max, axis) - kEpsilon) {
      At(offset, axis) = At(view.max, axis) - At(contentBounds.max, axis);
    }
  }
  return offset;
}

void ScrollRect::ClampContent() {
  if (movementType == ScrollMovement::Unrestricted) return;
  MoveContent(OverrunOffset());
}

bool ScrollRect::ViewPoint(Vec2 screenPoint, Vec2& local) const {
  const auto p = UiRect::ScreenPointToLocal(*View(), screenPoint);
  if (!p) return false;
  local = *p;
  return true;
}

// The content's low corner in view space, without a layout pass and without the widening
// ComputeBounds applies to small content.
Vec2 ScrollRect::ContentOrigin() const {
  if (!Content()) return {};
  const auto viewNode = UiRect::Compute(*View());
  const auto contentNode = UiRect::Compute(*content);
  if (!viewNode || !contentNode) return {};
  bool ok = false;
  const Affine2 toView = viewNode->world.Inverse(&ok);
  const Rect c = UiRect::Bounds(toView * contentNode->world, contentNode->rect);
  return {c.x, c.y};
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& /*data*/) {
  // Stops coasting before it is known whether a drag will follow.
  velocity = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
  if (data.button != PointerButton::Left || !Content()) return;
  if (!ViewPoint(data.position, pointerStart_)) return;
  contentStart_ = ContentOrigin();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
  if (!dragging_ || data.button != PointerButton::Left) return;
  Vec2 local;
  if (!ViewPoint(data.position, local)) return;
  Vec2 delta = local - pointerStart_;
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  // The target is measured from where the drag began, not from the last event, so clamped movement
  // doesn't accumulate: past an edge, the content waits until the pointer has come back.
  MoveContent(contentStart_ + delta - ContentOrigin());
  ClampContent();
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
  if (data.button != PointerButton::Left) return;
  // Velocity is kept, for LateUpdate to coast on.
  dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& data) {
  if (!Content()) return;
  // The wheel towards the top reveals what is above: the content moves down (or right).
  Vec2 offset{};
  if (vertical) offset.y = -data.scrollDelta.y * scrollSensitivity;
  // With vertical scrolling off, the ordinary wheel drives the horizontal axis.
  if (horizontal) offset.x = (vertical ? -data.scrollDelta.x : data.scrollDelta.y) * scrollSensitivity;
  MoveContent(offset);
  ClampContent();
}

void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity = {};
  // The first update after enabling then only records the origin, with no velocity measured and no
  // event raised.
  hasPrevious_ = false;
}

void ScrollRect::LateUpdate() {
  if (!Content()) return;
  const float dt = Time::UnscaledDeltaTime();
  if (dt <= 0.0f) return;
  // Only bounds computed during this update may supply the origin at the end.
  boundsOriginValid_ = false;
  if (dragging_) {
    if (inertia && hasPrevious_) {
      const Vec2 measured = (ContentOrigin() - previousOrigin_) / dt;
      // Smooths the measured speed: a 0.02 s frame takes a fifth of the difference, and frames of
      // 0.1 s or longer take all of it.
      const float blend = std::min(1.0f, dt * 10.0f);
      velocity = velocity + (measured - velocity) * blend;
    }
  } else {
    // Runs without any input too, so content that a layout change left past an edge is brought
    // back.
    const Vec2 overrun = movementType == ScrollMovement::Unrestricted ? Vec2{} : OverrunOffset();
    if (overrun.x != 0) velocity.x = 0;
    if (overrun.y != 0) velocity.y = 0;
    MoveContent(overrun);
    if (!inertia) velocity = {};
    if (velocity.x != 0 || velocity.y != 0) {
      // The rate is what remains after one second; raising it to dt makes the slowdown independent
      // of frame length.
      const float keep = std::pow(decelerationRate, dt);
      velocity = velocity * keep;
      if (std::abs(velocity.x) < kStopSpeed) velocity.x = 0;
      if (std::abs(velocity.y) < kStopSpeed) velocity.y = 0;
      if (!horizontal) velocity.x = 0;
      if (!vertical) velocity.y = 0;
      MoveContent(velocity * dt);
      if (movementType != ScrollMovement::Unrestricted) {
        // Coasting may have just crossed an edge: the content is put back in the same update and
        // that axis stops.
        const Vec2 back = OverrunOffset();
        if (back.x != 0) velocity.x = 0;
        if (back.y != 0) velocity.y = 0;
        MoveContent(back);
      }
    }
  }
  // Nothing moved the content since its bounds were computed: the origin is the one they had.
  const Vec2 now = boundsOriginValid_ ? boundsOrigin_ : ContentOrigin();
  if (hasPrevious_ && !(now == previousOrigin_)) onValueChanged.Invoke(normalizedPosition());
  // Stores the origin read before the event, so a move made by a listener is noticed at the next
  // update.
  previousOrigin_ = now;
  hasPrevious_ = true;
}

}  // namespace engine
