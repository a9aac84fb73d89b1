#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/DamageTracker.h"

namespace engine {

// An image's pixels as 32-bit words, 0xAARRGGBB with straight (not premultiplied) alpha.
struct TexelImage {
  const std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  // words from one row to the next
  // Where every texel has one colour (see KeepOneColour): the texels' alphas, a byte each, `width`
  // a row. A turned quad samples these alone: a quarter of the memory to read, one channel to mix.
  const std::uint8_t* alphas = nullptr;
  std::uint32_t colour = 0;  // 0x00RRGGBB
};

// When every texel of `pixels` that shows (alpha above 0) has the same colour, gives the clear
// texels that colour too, writes each texel's alpha into `alphas` and returns the colour; an image
// that shows in several colours is left as it is (none). Clear texels never show, but they do
// take part in sampling at edges: with the colour everywhere, sampling all four channels and
// sampling alpha alone give the same pixels.
std::optional<std::uint32_t> KeepOneColour(std::uint32_t* pixels, int width, int height, int stride,
                                           std::vector<std::uint8_t>& alphas);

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

// `source` (0xAARRGGBB, straight alpha) blended over `target` as SDL's software renderer blends a
// copy: a clear source leaves the target, an opaque one replaces it, and otherwise each colour
// channel becomes (s * a >> 8) + (d * (255 - a) >> 8), alpha (s * 255 >> 8) + (d * (255 - a) >> 8).
std::uint32_t BlendOver(std::uint32_t source, std::uint32_t target);

// `color` (0xAARRGGBB, straight alpha) blended over a block of `width` x `height` pixels of
// `target` (`targetStride` words a row) as SDL's software renderer fills a rectangle: each colour
// channel becomes d * (255 - a) / 255 + c * a / 255 and alpha d * (255 - a) / 255 + a, every
// division rounding down.
void BlendFill(std::uint32_t color, std::uint32_t* target, int targetStride, int width, int height);

// What RasterQuad draws for `area`, blended straight over the pixels `target` holds there (an
// area-sized block, `targetStride` words a row) with BlendOver: the same pixels as rastering into a
// clear buffer and having SDL copy it over the target, without the buffer, and without touching
// the pixels the quad leaves clear.
void BlendQuad(const AffineQuad& quad, std::uint32_t color, const TexelImage* texture, const PixelBox& area,
               std::uint32_t* target, int targetStride);

}  // namespace engine
