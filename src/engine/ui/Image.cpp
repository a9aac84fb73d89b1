#include "engine/ui/Image.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteInfo.h"

namespace engine {
namespace {

Vec2 RasterSize(const UiNodeRect& node, const Rect& drawn) {
  const Vec2 scale = node.world.AxisScale();
  return {drawn.width * scale.x, drawn.height * scale.y};
}

}  // namespace

void Image::SetNativeSize() {
  const Vec2 size = SpriteNaturalSize(activeSprite());
  if (size.x <= 0 || size.y <= 0) return;
  Transform* t = transform();
  t->anchorMax = t->anchorMin;
  t->sizeDelta = size;
}

ImageShape Image::Shape() const {
  ImageShape shape;
  shape.type = type;
  shape.fillMethod = fillMethod;
  shape.fillOrigin = fillOrigin;
  shape.fillAmount = fillAmount;
  shape.fillClockwise = fillClockwise;
  shape.preserveAspect = preserveAspect;
  shape.spriteSize = SpriteNaturalSize(activeSprite());
  return shape;
}

void Image::Populate(DrawList& list, const UiNodeRect& node, float alpha) const {
  const Color tint = DrawColor(alpha);
  if (tint.a <= 0.0f) return;
  if (coverOutput && !activeSprite()) {
    // Far enough past the reference area to reach the edges of any window it is shown in.
    constexpr float kReach = 1.0e5f;
    const Rect r = Screen::ReferenceRect();
    const bool overscan = list.Overscan();
    list.SetOverscan(true);
    list.AddQuad(nullptr, {}, {r.x - kReach, r.y - kReach}, {r.x + r.width + kReach, r.y - kReach},
                 {r.x - kReach, r.y + r.height + kReach}, tint);
    list.SetOverscan(overscan);
    return;
  }
  const ImageShape shape = Shape();
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  ImageMesh::Build(node.rect, transform()->pivot, shape, vertices, indices);
  if (indices.empty()) return;
  for (Vertex& v : vertices) {
    v.position = node.world.Apply(v.position);
    v.color = tint;
  }
  const Rect drawn = ImageMesh::FittedRect(node.rect, transform()->pivot, shape);
  list.AddMesh(activeSprite(), RasterSize(node, drawn), vertices, indices);
}

void RawImage::Populate(DrawList& list, const UiNodeRect& node, float alpha) const {
  const Color tint = DrawColor(alpha);
  if (tint.a <= 0.0f) return;
  const Rect& r = node.rect;
  const Vec2 bl = node.world.Apply({r.x, r.y});
  const Vec2 br = node.world.Apply({r.x + r.width, r.y});
  const Vec2 tl = node.world.Apply({r.x, r.y + r.height});
  // uvRect is in image space with y up, as authored; the draw list counts rows from the top.
  const Vec2 uvMin{uvRect.x, 1.0f - (uvRect.y + uvRect.height)};
  const Vec2 uvMax{uvRect.x + uvRect.width, 1.0f - uvRect.y};
  list.AddQuad(texture, RasterSize(node, r), bl, br, tl, tint, uvMin, uvMax);
}

}  // namespace engine
