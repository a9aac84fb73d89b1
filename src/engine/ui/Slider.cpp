/*
 * Holds a number within a range and shows it through the anchors of a fill and a handle. Presses
 * and drags go through FollowPointer, which turns the pointer's place on the track into a share of
 * the range and passes it to SetNormalizedValue, so pointer input is clamped, rounded and
 * announced exactly as a call to SetValue is.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/ui/UiRect.h"

namespace engine {

float Slider::Clamp(float v) const {
  // std::clamp would hand a NaN straight back, so a value that is not finite becomes minValue
  // first; this includes positive infinity.
  if (!std::isfinite(v)) v = minValue;
  // minValue may be the larger of the two, and std::clamp requires ordered bounds.
  const float lo = std::min(minValue, maxValue);
  const float hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float value) {
  const float v = Clamp(value);
  // The clamped value is compared: in a range of 0..1, setting 5 while at 1 changes nothing.
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float value) {
  value_ = Clamp(value);
  UpdateVisuals();
}

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0.0f;
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float normalized) {
  SetValue(minValue + (maxValue - minValue) * normalized);
}

void Slider::ResolvePaths() {
  if (!fillRect && !fillRectPath.empty()) fillRect = transform()->Find(fillRectPath);
  if (!handleRect && !handleRectPath.empty()) handleRect = transform()->Find(handleRectPath);
}

void Slider::UpdateVisuals() {
  ResolvePaths();
  const float n = normalizedValue();
  const int axis = Vertical() ? 1 : 0;
  auto set = [axis](Vec2& v, float value) { (axis == 0 ? v.x : v.y) = value; };
  if (fillRect) {
    Vec2 lo{0, 0};
    Vec2 hi{1, 1};
    // At a share of 0.25 the reversed fill spans 0.75..1, the normal one 0..0.25.
    if (Reversed()) {
      set(lo, 1.0f - n);
    } else {
      set(hi, n);
    }
    fillRect->anchorMin = lo;
    fillRect->anchorMax = hi;
  }
  if (handleRect) {
    const float at = Reversed() ? 1.0f - n : n;
    Vec2 lo{0, 0};
    Vec2 hi{1, 1};
    set(lo, at);
    set(hi, at);
    handleRect->anchorMin = lo;
    handleRect->anchorMax = hi;
  }
}

void Slider::FollowPointer(const PointerEventData& data) {
  if (!IsInteractable()) return;
  ResolvePaths();
  // The fill's anchors are shares of its parent, so measuring there puts the fill's end under the
  // pointer.
  const Transform* area = fillRect && fillRect->parent() ? fillRect->parent() : transform();
  const auto local = UiRect::ScreenPointToLocal(*area, data.position);
  const auto node = UiRect::Compute(*area);
  if (!local || !node) return;
  const Rect& r = node->rect;
  const float size = Vertical() ? r.height : r.width;
  if (size <= 0) return;
  float n = Vertical() ? (local->y - r.y) / size : (local->x - r.x) / size;
  n = std::clamp(n, 0.0f, 1.0f);
  SetNormalizedValue(Reversed() ? 1.0f - n : n);
}

void Slider::OnPointerDown(PointerEventData& data) {
  Selectable::OnPointerDown(data);
  FollowPointer(data);
}

void Slider::OnDrag(PointerEventData& data) {
  FollowPointer(data);
}

void Slider::OnInitializePotentialDrag(PointerEventData& data) {
  data.Use();
}

void Slider::Awake() {
  Selectable::Awake();
  // The range fields are public and can change without touching value_, so it is clamped again
  // here.
  value_ = Clamp(value_);
  UpdateVisuals();
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

}  // namespace engine
