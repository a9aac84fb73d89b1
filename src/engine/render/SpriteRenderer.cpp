/*
 * Turns a sprite component into one textured quad in reference pixels, combining the object's
 * transform with the camera's mapping.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/render/SpriteInfo.h"

namespace engine {

Vec2 SpriteRenderer::Size() const {
  // A zero or negative setting falls back to 100, which avoids dividing by zero: 200 pixels then
  // span 2 units.
  const float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
  return SpriteNaturalSize(sprite) / ppu;
}

void SpriteRenderer::DrawWorld(DrawList& list, const Affine2& worldToScreen) const {
  if (!sprite || color.a <= 0.0f) return;
  const Vec2 size = Size();
  if (size.x <= 0 || size.y <= 0) return;
  const Transform* t = transform();
  const Vec3 scale = t->lossyScale();
  const Affine2 map = worldToScreen * Affine2::Trs(t->position().xy(), t->rotation(), {scale.x, scale.y});
  const Vec2 half = size * 0.5f;
  const Vec2 bl = map.Apply({-half.x, -half.y});
  const Vec2 br = map.Apply({half.x, -half.y});
  const Vec2 tl = map.Apply({-half.x, half.y});
  // Flipping swaps the texture's ends and leaves the corners alone: with flipX, u runs from 1 to
  // 0.
  Vec2 uvMin{flipX ? 1.0f : 0.0f, flipY ? 1.0f : 0.0f};
  Vec2 uvMax{flipX ? 0.0f : 1.0f, flipY ? 0.0f : 1.0f};
  const Vec2 axis = map.AxisScale();
  list.AddQuad(sprite, {size.x * axis.x, size.y * axis.y}, bl, br, tl, color, uvMin, uvMax);
}

}  // namespace engine
