#pragma once

#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value in [minValue, maxValue] drawn as a fill: the fill rect's anchors cover the value's share
// of its parent, and the handle (if any) sits at its end. An interactable slider follows a press
// or drag on it.
class Slider : public Selectable, public DragHandler, public InitializePotentialDragHandler {
 public:
  // Set directly, or found at these paths below this object.
  Transform* fillRect = nullptr;
  Transform* handleRect = nullptr;
  std::string fillRectPath;
  std::string handleRectPath;
  SliderDirection direction = SliderDirection::LeftToRight;
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  UiEvent<float> onValueChanged;

  float value() const { return value_; }
  // Clamped to the range (rounded with wholeNumbers); listeners hear of changes only.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  float normalizedValue() const;
  void SetNormalizedValue(float normalized);

  // Places the fill and the handle for the current value.
  void UpdateVisuals();

  void OnPointerDown(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnInitializePotentialDrag(PointerEventData& data) override;
  void Awake() override;
  void OnEnable() override;

 private:
  void ResolvePaths();
  float Clamp(float v) const;
  void FollowPointer(const PointerEventData& data);
  bool Vertical() const {
    return direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  }
  bool Reversed() const {
    return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  }

  float value_ = 0.0f;
};

}  // namespace engine
