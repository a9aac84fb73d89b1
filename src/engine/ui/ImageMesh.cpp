/*
 * Turns an image's rect and shape into triangles in the image's own space, with y up. The rect is
 * first fitted to the sprite's aspect, then becomes a full quad, a shortened quad for a linear
 * fill, or a triangle fan for a radial one. Texture coordinates come from a point's place in the
 * fitted rect, so a partial fill crops the sprite instead of squeezing it. Output is appended to
 * the caller's vectors, which are not cleared.
 */
#include "engine/ui/ImageMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace engine {
namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

// v is flipped because y runs up while image rows count from the top: the top edge gets v = 0. A
// rect with no width or height yields 0 instead of a division by zero.
Vertex MakeVertex(const Rect& r, Vec2 p) {
  const float u = r.width != 0 ? (p.x - r.x) / r.width : 0.0f;
  const float v = r.height != 0 ? 1.0f - (p.y - r.y) / r.height : 0.0f;
  return {p, {u, v}, Color::White()};
}

void AddRect(const Rect& full, const Rect& part, std::vector<Vertex>& vertices,
             std::vector<std::uint32_t>& indices) {
  if (part.width <= 0 || part.height <= 0) return;
  const auto base = static_cast<std::uint32_t>(vertices.size());
  vertices.push_back(MakeVertex(full, {part.x, part.y}));
  vertices.push_back(MakeVertex(full, {part.x + part.width, part.y}));
  vertices.push_back(MakeVertex(full, {part.x + part.width, part.y + part.height}));
  vertices.push_back(MakeVertex(full, {part.x, part.y + part.height}));
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
}

Rect LinearPart(const Rect& r, FillMethod method, int origin, float amount) {
  if (method == FillMethod::Horizontal) {
    const float w = r.width * amount;
    // A right origin keeps the right edge fixed: width 200 at amount 0.25 gives a strip 50 wide
    // that starts at r.x + 150.
    const float x = origin == static_cast<int>(OriginHorizontal::Right) ? r.x + r.width - w : r.x;
    return {x, r.y, w, r.height};
  }
  const float h = r.height * amount;
  const float y = origin == static_cast<int>(OriginVertical::Top) ? r.y + r.height - h : r.y;
  return {r.x, y, r.width, h};
}

// Where a radial fill turns about, and the range of angles it sweeps (counter-clockwise from
// `low` by `range` degrees).
struct RadialFrame {
  Vec2 centre;
  float low = 0;
  float range = 360;
};

RadialFrame FrameFor(const Rect& r, FillMethod method, int origin) {
  const float l = r.x, b = r.y, rt = r.x + r.width, t = r.y + r.height;
  const Vec2 mid = r.Center();
  if (method == FillMethod::Radial90) {
    // Masking with 3 maps an out-of-range origin onto one of the four cases. Each range opens into
    // the rect: top-left sweeps from 270 degrees (straight down) to 360 (straight right).
    switch (static_cast<Origin90>(origin & 3)) {
      case Origin90::BottomLeft:
        return {{l, b}, 0, 90};
      case Origin90::TopLeft:
        return {{l, t}, 270, 90};
      case Origin90::TopRight:
        return {{rt, t}, 180, 90};
      case Origin90::BottomRight:
        return {{rt, b}, 90, 90};
    }
  }
  if (method == FillMethod::Radial180) {
    switch (static_cast<Origin180>(origin & 3)) {
      case Origin180::Bottom:
        return {{mid.x, b}, 0, 180};
      case Origin180::Left:
        return {{l, mid.y}, 270, 180};
      case Origin180::Top:
        return {{mid.x, t}, 180, 180};
      case Origin180::Right:
        return {{rt, mid.y}, 90, 180};
    }
  }
  // Radial360: the start ray points from the centre towards the origin side.
  static constexpr float kStart[4] = {270, 0, 90, 180};
  return {mid, kStart[origin & 3], 360};
}

// Where a ray from `c` (inside or on the rect) leaves it.
Vec2 ExitPoint(const Rect& r, Vec2 c, float degrees) {
  const Vec2 d{std::cos(degrees * kDegToRad), std::sin(degrees * kDegToRad)};
  float t = std::numeric_limits<float>::max();
  // Near-zero components count as parallel to an edge. For a centre on the left edge and a ray
  // straight up, rounding can leave the cosine just below zero, which would otherwise end the ray
  // at once with t = 0.
  constexpr float kTiny = 1e-6f;
  if (d.x > kTiny) t = std::min(t, (r.x + r.width - c.x) / d.x);
  if (d.x < -kTiny) t = std::min(t, (r.x - c.x) / d.x);
  if (d.y > kTiny) t = std::min(t, (r.y + r.height - c.y) / d.y);
  if (d.y < -kTiny) t = std::min(t, (r.y - c.y) / d.y);
  if (t == std::numeric_limits<float>::max() || t < 0) t = 0;
  return c + d * t;
}

float Wrap360(float degrees) {
  float w = std::fmod(degrees, 360.0f);
  return w < 0 ? w + 360.0f : w;
}

// The fan's rim is the start ray's exit point, the corners the sweep passes, and the end ray's
// exit point. A clockwise half of Radial360 from the bottom of a square starts at 630 degrees and
// sweeps 180: the left corners lie at 45 and 135 along it, the right ones at 225 and 315 are
// dropped, so three triangles cover the left half.
void AddRadial(const Rect& r, const ImageShape& s, float amount, std::vector<Vertex>& vertices,
               std::vector<std::uint32_t>& indices) {
  const RadialFrame frame = FrameFor(r, s.fillMethod, s.fillOrigin);
  const float sweep = frame.range * amount;
  // Clockwise on screen runs towards smaller angles, from the top of the range.
  const float start = s.fillClockwise ? frame.low + frame.range : frame.low;
  const float sign = s.fillClockwise ? -1.0f : 1.0f;

  std::vector<std::pair<float, Vec2>> boundary;  // (progress along the sweep, point)
  boundary.push_back({0.0f, ExitPoint(r, frame.centre, start)});
  const Vec2 corners[4] = {
      {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
  constexpr float kEdge = 1e-3f;
  for (const Vec2& corner : corners) {
    const Vec2 v = corner - frame.centre;
    // A quarter fill turns about a corner, and that corner has no direction from itself.
    if (v.Length() < kEdge) continue;
    const float angle = std::atan2(v.y, v.x) / kDegToRad;
    const float along = Wrap360(sign * (angle - start));
    // Corners at either end of the sweep are left out because the exit points already stand there;
    // adding them would make triangles of almost no area.
    if (along > kEdge && along < sweep - kEdge) boundary.push_back({along, corner});
  }
  boundary.push_back({sweep, ExitPoint(r, frame.centre, start + sign * sweep)});
  std::sort(boundary.begin(), boundary.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  const auto centreIndex = static_cast<std::uint32_t>(vertices.size());
  vertices.push_back(MakeVertex(r, frame.centre));
  for (const auto& [along, point] : boundary) vertices.push_back(MakeVertex(r, point));
  for (std::uint32_t i = 1; i + 1 < static_cast<std::uint32_t>(boundary.size()) + 1; ++i) {
    indices.push_back(centreIndex);
    indices.push_back(centreIndex + i);
    indices.push_back(centreIndex + i + 1);
  }
}

}  // namespace

Rect ImageMesh::FittedRect(const Rect& rect, Vec2 pivot, const ImageShape& shape) {
  if (!shape.preserveAspect || shape.spriteSize.x <= 0 || shape.spriteSize.y <= 0 || rect.width <= 0 ||
      rect.height <= 0) {
    return rect;
  }
  const float spriteAspect = shape.spriteSize.x / shape.spriteSize.y;
  Rect r = rect;
  // A rect wider than the sprite's aspect loses width, otherwise height, and the pivot shares out
  // the gap: a square sprite in a 200 by 100 rect becomes 100 wide, moved right by 50 for pivot.x
  // = 0.5.
  if (rect.width / rect.height > spriteAspect) {
    r.width = rect.height * spriteAspect;
    r.x += (rect.width - r.width) * pivot.x;
  } else {
    r.height = rect.width / spriteAspect;
    r.y += (rect.height - r.height) * pivot.y;
  }
  return r;
}

void ImageMesh::Build(const Rect& rect, Vec2 pivot, const ImageShape& shape, std::vector<Vertex>& vertices,
                      std::vector<std::uint32_t>& indices) {
  const Rect r = FittedRect(rect, pivot, shape);
  if (shape.type != ImageType::Filled) {
    AddRect(r, r, vertices, indices);
    return;
  }
  // Non-finite amounts count as empty; clamp alone would let NaN through.
  const float amount = std::clamp(std::isfinite(shape.fillAmount) ? shape.fillAmount : 0.0f, 0.0f, 1.0f);
  if (amount <= 0.0f) return;
  if (shape.fillMethod == FillMethod::Horizontal || shape.fillMethod == FillMethod::Vertical) {
    AddRect(r, LinearPart(r, shape.fillMethod, shape.fillOrigin, amount), vertices, indices);
    return;
  }
  AddRadial(r, shape, amount, vertices, indices);
}

float ImageMesh::Area(const std::vector<Vertex>& vertices, const std::vector<std::uint32_t>& indices) {
  float area = 0;
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    const Vec2 a = vertices[indices[i]].position;
    const Vec2 b = vertices[indices[i + 1]].position;
    const Vec2 c = vertices[indices[i + 2]].position;
    // The absolute value is needed because clockwise fans wind the opposite way to quads.
    area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
  }
  return area;
}

}  // namespace engine
