#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/DamageTracker.h"

namespace engine {

// Where a frame need not draw what lies under an opaque command: inside that command's fully
// opaque pixels nothing drawn before it can show, so an area drawn again there starts with it.

// The largest rectangle of texels whose alpha is full (`alphaMask` all set) in a 32-bit image of
// `width` x `height` texels, `pitch` texels to a row; empty when there is none.
PixelBox LargestOpaqueRect(const std::uint32_t* texels, int width, int height, int pitch,
                           std::uint32_t alphaMask);

// The whole output pixels whose centres fall inside [left, right) x [top, bottom), shrunk by
// `margin` pixels on every side.
PixelBox PixelsWithin(float left, float right, float top, float bottom, int margin = 0);

// What is left of `area` around `inner` (which lies inside it): up to four boxes, the rows above
// and below it across the whole area and the columns beside it along its rows.
std::vector<PixelBox> AroundInner(const PixelBox& area, const PixelBox& inner);

}  // namespace engine
