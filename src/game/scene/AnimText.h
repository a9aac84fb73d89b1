#pragma once

#include <string>

#include "engine/ui/Text.h"

// What an AnimText is animating.
enum class TextAnimationType { Lerp = 0, Scale = 1 };

// A text that counts to each new number it is given, or pops (shrinks to nothing and grows back)
// when it is given a new text. The first number after creation or after being hidden shows at
// once, and so does any change too small to be worth counting.
class AnimText : public engine::Text {
 public:
  float animTime = 0.2f;
  TextAnimationType animType = TextAnimationType::Lerp;
  float curAnimTime = 0.0f;
  float timer = 0.0f;
  bool startAnim = false;
  double curValue = 0.0;
  double lastValue = 0.0;
  double targetValue = 0.0;
  bool skipAnim = true;
  int skipNumLimit = 3;
  // Shows values as money ("12.3K") instead of whole numbers.
  bool isCash = false;
  // The font size at creation; the pop returns to it.
  int fontSizeRes = 0;

  void SetTarget(double value, bool cash);
  // Shows `str` with the pop; nothing happens when it is already shown.
  void SetString(const std::string& str);

  void Awake() override;
  void OnDisable() override;
  void Update() override;

  // Moves the animation on by `dt` seconds (Update does this with the frame time).
  void Step(float dt);

 private:
  void ShowValue(double value);
  void StepLerp(float dt);
  void StepScale(float dt);
};
