#pragma once

#include "engine/core/Math.h"
#include "engine/render/Screen.h"

namespace engine {

// Where the reference area sits in an output of some pixel size: scaled uniformly to fit and
// centred, with bars on the two sides that do not fit. Output pixels have their origin at the top
// left with y down; reference points have theirs at the bottom left with y up.
struct Letterbox {
  int outputWidth = static_cast<int>(Screen::kReferenceWidth);
  int outputHeight = static_cast<int>(Screen::kReferenceHeight);
  float scale = 1.0f;  // output pixels per reference pixel
  Vec2 offset{};       // output pixel of the reference area's top-left corner
  Vec2 reference = Screen::ReferenceSize();

  static Letterbox Fit(int width, int height, Vec2 referenceSize = Screen::ReferenceSize()) {
    Letterbox box;
    box.outputWidth = width;
    box.outputHeight = height;
    box.reference = referenceSize;
    if (width <= 0 || height <= 0 || referenceSize.x <= 0 || referenceSize.y <= 0) {
      box.scale = 0.0f;
      return box;
    }
    const float sx = static_cast<float>(width) / referenceSize.x;
    const float sy = static_cast<float>(height) / referenceSize.y;
    box.scale = sx < sy ? sx : sy;
    box.offset = {(static_cast<float>(width) - referenceSize.x * box.scale) * 0.5f,
                  (static_cast<float>(height) - referenceSize.y * box.scale) * 0.5f};
    return box;
  }

  constexpr Vec2 ReferenceToPixel(Vec2 p) const {
    return {offset.x + p.x * scale, offset.y + (reference.y - p.y) * scale};
  }
  // Points in the bars map outside 0..reference; callers decide what that means.
  constexpr Vec2 PixelToReference(Vec2 px) const {
    if (scale == 0.0f) return {};
    return {(px.x - offset.x) / scale, reference.y - (px.y - offset.y) / scale};
  }
  // The reference area in output pixels (x, y = top-left corner).
  constexpr Rect ViewportPixels() const {
    return {offset.x, offset.y, reference.x * scale, reference.y * scale};
  }
};

}  // namespace engine
