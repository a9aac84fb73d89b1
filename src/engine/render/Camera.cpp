/*
 * Picks the camera to use and maps between world units and reference pixels, with both point
 * conversions built on WorldToScreen so that they agree.
 */
#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Screen.h"

namespace engine {

Camera* Camera::Main() {
  Scene* scene = Scene::Active();
  if (!scene) return nullptr;
  Camera* best = nullptr;
  for (Camera* camera : scene->FindObjectsOfType<Camera>()) {
    if (!camera->isActiveAndEnabled()) continue;
    if (camera->name() == "Main Camera") return camera;
    // The comparison is strict, so on equal depths the first one found stays.
    if (!best || camera->depth < best->depth) best = camera;
  }
  return best;
}

float Camera::PixelsPerUnit() const {
  // The floor keeps a zero or negative size from dividing by zero or flipping the view.
  const float size = orthographicSize > 0.0001f ? orthographicSize : 0.0001f;
  return Screen::height() / (2.0f * size);
}

Affine2 Camera::WorldToScreen() const {
  const Vec3 p = transform()->position();
  const float ppu = PixelsPerUnit();
  // Applied right to left: camera to the origin, its rotation undone, scale, then shift to the
  // screen centre.
  return Affine2::Translation(Screen::ReferenceSize() * 0.5f) * Affine2::Scale({ppu, ppu}) *
         Affine2::Rotation(-transform()->rotation()) * Affine2::Translation({-p.x, -p.y});
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const Vec2 s = WorldToScreen().Apply(world.xy());
  return {s.x, s.y, world.z - transform()->position().z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  const Vec2 w = WorldToScreen().Inverse().Apply(screen.xy());
  return {w.x, w.y, screen.z + transform()->position().z};
}

}  // namespace engine
