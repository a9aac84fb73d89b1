#pragma once

#include "engine/render/WorldDrawer.h"
#include "engine/ui/CanvasWalker.h"
#include "engine/ui/UiLayout.h"

namespace engine {

class DrawList;
class Scene;

// Builds what one frame shows: the world through the main camera, then the interface canvases in
// layer order (after the layout pass).
class ScreenComposer {
 public:
  // One list from scratch (a screenshot, a check).
  static void Compose(Scene& scene, DrawList& list);
  // The same list, for a window that builds one every frame: what depends only on the shape of the
  // hierarchy is kept between frames, and the list keeps the meshes it was given before.
  void ComposeFrame(Scene& scene, DrawList& list);

 private:
  WorldDrawer::Plan world_;
  UiLayout::ScenePlan layout_;
  CanvasWalker::Plan canvases_;
};

}  // namespace engine
