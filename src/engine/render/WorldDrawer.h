#pragma once

#include <functional>

namespace engine {

class Component;
class DrawList;
class Scene;

// Draws the scene world through the main camera: its background, then every WorldDrawable not
// excluded (the interface excludes what lies under its canvases).
class WorldDrawer {
 public:
  using Exclude = std::function<bool(const Component&)>;
  static void Draw(const Scene& scene, DrawList& list, const Exclude& exclude = {});
};

}  // namespace engine
