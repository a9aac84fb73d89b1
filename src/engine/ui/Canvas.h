#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// The four layers of the interface, drawn in this order.
enum class CanvasLayer { Normal = 0, Modal = 1, Tips = 2, System = 3 };

// A surface of the interface. A canvas with no canvas above it is a root: it covers the whole
// reference area (1080x1920) whatever its own rect fields say, and root canvases are drawn in
// ascending sortingOrder (ties in scene order). A canvas under another canvas is an ordinary node.
class Canvas final : public Component {
 public:
  int sortingOrder = 0;

  bool IsRootCanvas() const;
};

// Carries the scaling settings a canvas was authored with. The window always shows the whole
// reference area letterboxed, so these only record what the template asked for.
class CanvasScaler final : public Component {
 public:
  Vec2 referenceResolution{1080.0f, 1920.0f};
  float matchWidthOrHeight = 0.0f;  // 0 = match width, 1 = match height
};

}  // namespace engine
