#pragma once

#include <optional>
#include <string_view>

namespace engine {

// Shapes of a tween's progress over its duration. OutQuad is what a tween gets unless told otherwise.
enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Eased progress for t in [0, 1] (t is clamped); 0 maps to 0 and 1 to 1, Back overshoots between.
float EvaluateEase(Ease ease, float t);

// The ease named as in templates ("Linear", "OutBack", ...); nullopt for an unknown name.
std::optional<Ease> ParseEase(std::string_view name);
std::string_view EaseName(Ease ease);

}  // namespace engine
