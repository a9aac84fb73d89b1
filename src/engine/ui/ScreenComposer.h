#pragma once

namespace engine {

class DrawList;
class Scene;

// Builds what one frame shows: the world through the main camera, then the interface canvases in
// layer order (after the layout pass).
class ScreenComposer {
 public:
  static void Compose(Scene& scene, DrawList& list);
};

}  // namespace engine
