#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/WorldDrawable.h"

namespace engine {

class Sprite;

// A sprite in the scene world, centred on its object, sized by its natural pixel size divided by
// pixelsPerUnit and scaled and turned with the object.
class SpriteRenderer final : public Component, public WorldDrawable {
 public:
  const Sprite* sprite = nullptr;
  Color color = Color::White();
  bool flipX = false;
  bool flipY = false;
  int sortingOrder = 0;
  float pixelsPerUnit = 100.0f;

  // World size at scale 1.
  Vec2 Size() const;
  void DrawWorld(DrawList& list, const Affine2& worldToScreen) const override;
  int WorldSortingOrder() const override { return sortingOrder; }
};

}  // namespace engine
