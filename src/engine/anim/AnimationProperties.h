#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Transform;

// One sampled value of an animation track: up to four floats, or a text (a sprite name).
struct AnimatedValue {
  std::array<float, 4> v{};
  int count = 0;
  std::string_view text;
};

using PropertyApplier = std::function<void(Transform& target, const AnimatedValue& value)>;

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
};

}  // namespace engine
