#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "engine/core/Math.h"
#include "engine/render/DamageTracker.h"

namespace engine {

// An image's pixels as 32-bit words, 0xAARRGGBB with straight (not premultiplied) alpha.
struct TexelImage {
  const std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  // words from one row to the next
};

// A quad that is a parallelogram on screen and in its texture (a sprite moved, turned, scaled,
// sheared or mirrored): one corner and the two edges leaving it, in output pixels and in texture
// coordinates (0 to 1 across the texture).
struct AffineQuad {
  Vec2 origin;
  Vec2 edgeA;
  Vec2 edgeB;
  Vec2 uvOrigin;
  Vec2 uvA;
  Vec2 uvB;
};

struct QuadCorner {
  Vec2 position;  // output pixels
  Vec2 uv;
};

// The quad the two triangles `indices` (into `corners`) make, when together they are one
// parallelogram whose texture coordinates follow it; none for any other shape.
std::optional<AffineQuad> FindAffineQuad(const std::array<QuadCorner, 4>& corners,
                                         const std::array<int, 6>& indices);

// Whether the quad is upright on screen with an upright texture: one edge runs along x and the
// other along y, and each moves the texture along its own axis only (it may be mirrored).
bool IsUpright(const AffineQuad& quad);

// Draws the pixels of `area` (output pixels) of a quad into `out` (area-sized, `outStride` words a
// row): a pixel whose centre lies inside the quad gets the texture sampled there (bilinear, edges
// clamped) times `color` (0xAARRGGBB), or `color` alone without a texture; every other pixel is
// transparent. Each pixel depends only on where it is, never on the area asked for, so a quad
// drawn in pieces is the same quad.
void RasterQuad(const AffineQuad& quad, std::uint32_t color, const TexelImage* texture, const PixelBox& area,
                std::uint32_t* out, int outStride);

}  // namespace engine
