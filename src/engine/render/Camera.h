#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Affine2.h"

namespace engine {

// An orthographic view of the scene world, shown over the whole reference area beneath the
// interface: orthographicSize is half the visible height in world units. Perspective settings
// are kept (fieldOfView) but the world is drawn flat all the same.
class Camera final : public Component {
 public:
  bool orthographic = true;
  float orthographicSize = 5.0f;
  float fieldOfView = 60.0f;
  Color backgroundColor = Color::Black();
  int depth = 0;

  // The camera named "Main Camera" if there is an active one, else the active camera of the
  // lowest depth; none without cameras.
  static Camera* Main();

  // Reference pixels per world unit.
  float PixelsPerUnit() const;
  Affine2 WorldToScreen() const;
  // Screen points are reference pixels; z carries the distance along the view unchanged.
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
};

}  // namespace engine
