#pragma once

#include "engine/core/Math.h"

namespace engine {

// The interface and the game's notion of "the screen" is the portrait reference area of
// 1080x1920 pixels (origin bottom-left, y up). A window shows it whole, scaled with the same
// aspect (letterboxed), so positions in it mean the same on every window size.
struct Screen {
  static constexpr float kReferenceWidth = 1080.0f;
  static constexpr float kReferenceHeight = 1920.0f;
  static constexpr float width() { return kReferenceWidth; }
  static constexpr float height() { return kReferenceHeight; }
  static constexpr Vec2 ReferenceSize() { return {kReferenceWidth, kReferenceHeight}; }
  static constexpr Rect ReferenceRect() { return {0.0f, 0.0f, kReferenceWidth, kReferenceHeight}; }
};

}  // namespace engine
