/*
 * Animates a text in two ways: a number that counts towards its target, and a string that shrinks
 * away and grows back. SetTarget and SetString choose the mode and reset the timers, then Update
 * advances it by the frame time through Step. Being disabled sets skipAnim, which makes the next
 * SetTarget show its value at once.
 */
#include "game/scene/AnimText.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "game/economy/ToolMgr.h"

void AnimText::Awake() {
  fontSizeRes = fontSize;
}

void AnimText::OnDisable() {
  // A hidden counter would count from a value the player no longer remembers.
  skipAnim = true;
}

void AnimText::SetTarget(double value, bool cash) {
  // A pop cut short would leave the number shrunken.
  if (animType == TextAnimationType::Scale) fontSize = fontSizeRes;
  animType = TextAnimationType::Lerp;
  isCash = cash;
  if (std::abs(curValue - value) <= skipNumLimit) skipAnim = true;
  if (!skipAnim) {
    lastValue = curValue;
    targetValue = value;
    curAnimTime = 0.0f;
    timer = 0.0f;
    startAnim = true;
    return;
  }
  lastValue = curValue = targetValue = value;
  // Marks the count as finished, so the following steps redraw the value without moving it.
  curAnimTime = animTime;
  skipAnim = false;
  ShowValue(value);
  startAnim = true;
  timer = 0.0f;
}

void AnimText::SetString(const std::string& str) {
  isCash = false;
  // Setting the same text again does not restart the pop.
  if (text == str) return;
  animType = TextAnimationType::Scale;
  curAnimTime = 0.0f;
  text = str;
  startAnim = true;
  timer = 0.0f;
}

void AnimText::Update() {
  Step(engine::Time::DeltaTime());
}

void AnimText::Step(float dt) {
  if (!startAnim) return;
  timer += dt;
  if (timer > animTime) {
    startAnim = false;
    timer = 0.0f;
  }
  if (animType == TextAnimationType::Lerp) {
    StepLerp(dt);
  } else {
    StepScale(dt);
  }
}

void AnimText::StepLerp(float dt) {
  if (curAnimTime < animTime) {
    curAnimTime += dt;
    const double fraction =
        animTime > 0.0f ? std::clamp(static_cast<double>(curAnimTime) / animTime, 0.0, 1.0) : 1.0;
    curValue = lastValue + (targetValue - lastValue) * fraction;
    // Ends on the exact target, free of rounding from the interpolation.
    if (curAnimTime >= animTime) curValue = targetValue;
  }
  ShowValue(curValue);
}

void AnimText::StepScale(float dt) {
  if (curAnimTime >= animTime) return;
  curAnimTime += dt;
  const float f = animTime > 0.0f ? std::clamp(curAnimTime / animTime, 0.0f, 1.0f) : 1.0f;
  // Falls to zero at half time and rises again: a full size of 40 gives 20 at a quarter, 0 at half
  // and 20 at three quarters.
  const float size = f < 0.5f ? fontSizeRes * (1.0f - 2.0f * f) : fontSizeRes * (2.0f * f - 1.0f);
  fontSize = static_cast<int>(std::ceil(size));
}

void AnimText::ShowValue(double value) {
  text = isCash ? ToolMgr::GetCoinString(value) : ToolMgr::ToFixed(value, 0);
}
