/*
 * Clears the draw list, then fills it with the world first and the interface after it. The layout
 * pass runs between the two, so the canvas walk reads rects already rebuilt; moving it later would
 * draw stale sizes.
 */
#include "engine/ui/ScreenComposer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Canvas.h"

namespace engine {
namespace {

bool UnderCanvas(const Component& c) {
  return c.gameObject()->GetComponentInParent<Canvas>() != nullptr;
}

}  // namespace

void ScreenComposer::Compose(Scene& scene, DrawList& list) {
  list.Clear();
  WorldDrawer::Draw(scene, list, UnderCanvas);
  UiLayout::Rebuild(scene);
  CanvasWalker::Draw(scene, list);
}

void ScreenComposer::ComposeFrame(Scene& scene, DrawList& list) {
  list.Clear();
  WorldDrawer::Draw(scene, list, world_, UnderCanvas);
  UiLayout::Rebuild(scene, layout_);
  CanvasWalker::Draw(scene, list, canvases_);
}

}  // namespace engine
