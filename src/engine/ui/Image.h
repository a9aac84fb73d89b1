#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/ImageMesh.h"

namespace engine {

class Sprite;

// A sprite (or a plain colour when there is none) stretched over the node's rect. A Filled image
// shows only part of it: a horizontal or vertical bar, or a radial wedge, of fillAmount (0..1).
class Image : public Graphic {
 public:
  // Sprites are observed; they live as long as the run's sprite cache.
  const Sprite* sprite = nullptr;
  // Shown instead of `sprite` while set.
  const Sprite* overrideSprite = nullptr;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  float fillAmount = 1.0f;
  bool fillClockwise = true;
  bool preserveAspect = false;
  // A plain colour that also covers a window's bars around the reference area, as a pop-up's
  // scrim over the world must (the world is drawn there too).
  bool coverOutput = false;

  const Sprite* activeSprite() const { return overrideSprite ? overrideSprite : sprite; }
  // Sizes the rect to the sprite's natural size.
  void SetNativeSize();

  void Populate(DrawList& list, const UiNodeRect& node, float alpha) const override;
  ImageShape Shape() const;
};

// A sprite drawn over the node's rect with its own uv window.
class RawImage : public Graphic {
 public:
  const Sprite* texture = nullptr;
  Rect uvRect{0, 0, 1, 1};

  void Populate(DrawList& list, const UiNodeRect& node, float alpha) const override;
};

}  // namespace engine
