#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"

// A sliding on/off switch: the knob "Finger" slides between two positions and the background
// changes colour whenever the toggle on the same object changes. A switch set quietly (without a
// change event) while hidden shows its state as soon as it is shown again.
class ToggleProxy : public engine::Component {
 public:
  // Every field with a default may be set per switch in its template.
  float duration = 0.8f;
  engine::Image* imgBg = nullptr;
  engine::Transform* rtFinger = nullptr;
  engine::Ref<engine::Toggle> toggle;
  engine::Vec2 leftPos{-20.0f, 0.0f};
  engine::Vec2 rightPos{20.0f, 0.0f};
  engine::Color onColor{0.0f, 1.0f, 0.0f, 1.0f};
  engine::Color offColor{171.0f / 255.0f, 159.0f / 255.0f, 183.0f / 255.0f, 1.0f};

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void OnValueChanged(bool isOn);

 private:
  void ShowAt(bool isOn);
};
