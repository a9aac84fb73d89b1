#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Transform.h"

namespace engine {

// One sampled value of an animation track: up to four floats, or a text (a sprite name).
struct AnimatedValue {
  std::array<float, 4> v{};
  int count = 0;
  std::string_view text;
};

using PropertyApplier = std::function<void(Transform& target, const AnimatedValue& value)>;

// The built-in properties that set one number of the transform to the value's first number.
enum class TransformNumber : unsigned char {
  None,
  PositionX,
  PositionY,
  PositionZ,
  Rotation,
  ScaleX,
  ScaleY,
  AnchoredX,
  AnchoredY,
};

// How an animated property reaches its object. The transform fields are built in ("localPosition",
// "localPosition.x/.y/.z", "localRotation", "localScale" (one value: uniform), "localScale.x/.y",
// "anchoredPosition", "anchoredPosition.x/.y", "sizeDelta", "active"); the interface and the
// renderer register theirs ("sprite", "color", "alpha") when they start. Registrations are for the
// whole process, like the component registry: the same name registered again replaces the applier.
class AnimationProperties {
 public:
  static void Register(std::string name, PropertyApplier applier);
  // The applier for a property, or nullptr. The pointer stays valid for the process.
  static const PropertyApplier* Find(std::string_view name);
  // The number a built-in property sets, while no registration has replaced it: an animator can
  // then write it without calling through the applier. None for every other property.
  static TransformNumber NumberOf(std::string_view name);
  // Grows with every registration: what was found before may have been replaced since.
  static unsigned Registrations() { return registrations_; }
  // The number itself, or nullptr for None.
  static float* Field(Transform& target, TransformNumber number) {
    switch (number) {
      case TransformNumber::PositionX:
        return &target.localPosition.x;
      case TransformNumber::PositionY:
        return &target.localPosition.y;
      case TransformNumber::PositionZ:
        return &target.localPosition.z;
      case TransformNumber::Rotation:
        return &target.localRotation;
      case TransformNumber::ScaleX:
        return &target.localScale.x;
      case TransformNumber::ScaleY:
        return &target.localScale.y;
      case TransformNumber::AnchoredX:
        return &target.anchoredPosition.x;
      case TransformNumber::AnchoredY:
        return &target.anchoredPosition.y;
      case TransformNumber::None:
        break;
    }
    return nullptr;
  }
  static void Write(Transform& target, TransformNumber number, float value) {
    if (float* field = Field(target, number)) *field = value;
  }

 private:
  static inline unsigned registrations_ = 0;
};

}  // namespace engine
