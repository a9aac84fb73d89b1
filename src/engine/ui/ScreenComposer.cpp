#include "engine/ui/ScreenComposer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/DrawList.h"
#include "engine/render/WorldDrawer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasWalker.h"
#include "engine/ui/UiLayout.h"

namespace engine {

void ScreenComposer::Compose(Scene& scene, DrawList& list) {
  list.Clear();
  WorldDrawer::Draw(scene, list, [](const Component& c) {
    return c.gameObject()->GetComponentInParent<Canvas>() != nullptr;
  });
  UiLayout::Rebuild(scene);
  CanvasWalker::Draw(scene, list);
}

}  // namespace engine
