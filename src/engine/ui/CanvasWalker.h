#pragma once

#include <optional>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/ui/UiRect.h"

namespace engine {

class Canvas;
class Graphic;
class Scene;

// A graphic that can take pointer hits, with where it lies this frame.
struct RaycastTarget {
  Graphic* graphic = nullptr;
  UiNodeRect node;
  std::optional<Rect> clip;
};

// Walks the interface in draw order: root canvases by sortingOrder, and inside each canvas a
// parent before its children and earlier siblings before later ones. Inactive objects and
// disabled components are skipped; canvas groups multiply their alpha down the tree and masks
// clip it.
class CanvasWalker {
 public:
  static std::vector<Canvas*> RootCanvases(const Scene& scene);
  static void Draw(const Scene& scene, DrawList& list);
  // Graphics that take hits, bottom first (the last one is topmost).
  static std::vector<RaycastTarget> RaycastTargets(const Scene& scene);
};

}  // namespace engine
