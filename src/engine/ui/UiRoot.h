#pragma once

#include <string_view>

#include "engine/ui/Canvas.h"

namespace engine {

// The four interface layers of the active scene. Each is a root object carrying a root canvas
// named after its layer ("NormalCanvas", "ModalCanvas", "TipsCanvas", "SystemCanvas"), kept
// across scene loads, with sorting orders 0, 100, 200, 300 so they draw in layer order. Asking
// for a layer finds its canvas or makes it.
class UiRoot {
 public:
  static Canvas* GetCanvas(CanvasLayer layer);
  static std::string_view CanvasName(CanvasLayer layer);
  static int SortingOrderOf(CanvasLayer layer) { return static_cast<int>(layer) * 100; }
};

}  // namespace engine
