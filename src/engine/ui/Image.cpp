#include "engine/ui/Image.h"

#include <cstdint>
#include <span>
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

// Everything an image's mesh is made from. It has no padding, so two keys of the same inputs compare
// equal byte for byte.
struct MeshKey {
  const Sprite* sprite;
  Affine2 world;
  Rect rect;
  Vec2 pivot;
  Color tint;
  std::int32_t type;
  std::int32_t fillMethod;
  std::int32_t fillOrigin;
  float fillAmount;
  std::uint32_t fillClockwise;
  std::uint32_t preserveAspect;
  Vec2 spriteSize;
};
static_assert(sizeof(MeshKey) == sizeof(const Sprite*) + sizeof(Affine2) + sizeof(Rect) + 2 * sizeof(Vec2) +
                                     sizeof(Color) + 6 * sizeof(std::int32_t),
              "a key without padding compares by its inputs alone");

MeshKey KeyOf(const Sprite* sprite, const UiNodeRect& node, Vec2 pivot, Color tint, const ImageShape& shape) {
  MeshKey key{};
  key.sprite = sprite;
  key.world = node.world;
  key.rect = node.rect;
  key.pivot = pivot;
  key.tint = tint;
  key.type = static_cast<std::int32_t>(shape.type);
  key.fillMethod = static_cast<std::int32_t>(shape.fillMethod);
  key.fillOrigin = shape.fillOrigin;
  key.fillAmount = shape.fillAmount;
  key.fillClockwise = shape.fillClockwise ? 1u : 0u;
  key.preserveAspect = shape.preserveAspect ? 1u : 0u;
  key.spriteSize = shape.spriteSize;
  return key;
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
  const Vec2 pivot = transform()->pivot;
  const MeshKey key = KeyOf(activeSprite(), node, pivot, tint, shape);
  const auto keyBytes = std::as_bytes(std::span{&key, 1});
  // Most images look the same as a frame before: the list still has their mesh.
  if (list.AddRemembered(keyBytes)) return;
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  ImageMesh::Build(node.rect, pivot, shape, vertices, indices);
  for (Vertex& v : vertices) {
    v.position = node.world.Apply(v.position);
    v.color = tint;
  }
  const Rect drawn = ImageMesh::FittedRect(node.rect, pivot, shape);
  list.AddRememberedMesh(keyBytes, activeSprite(), RasterSize(node, drawn), vertices, indices);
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
