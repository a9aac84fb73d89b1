/*
 * Finds or builds the root object of one interface layer in the active scene. The object's name is
 * the only key: GetCanvas keeps no pointer, so renaming a canvas object makes the next call build
 * another.
 */
#include "engine/ui/UiRoot.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

std::string_view UiRoot::CanvasName(CanvasLayer layer) {
  switch (layer) {
    case CanvasLayer::Normal:
      return "NormalCanvas";
    case CanvasLayer::Modal:
      return "ModalCanvas";
    case CanvasLayer::Tips:
      return "TipsCanvas";
    case CanvasLayer::System:
      return "SystemCanvas";
  }
  return "NormalCanvas";
}

Canvas* UiRoot::GetCanvas(CanvasLayer layer) {
  Scene* scene = Scene::Active();
  if (!scene) {
    Log::Error("no scene to hold the interface canvases");
    return nullptr;
  }
  const std::string name(CanvasName(layer));
  if (GameObject* existing = scene->FindRoot(name)) {
    if (auto* canvas = existing->GetComponent<Canvas>()) return canvas;
  }
  GameObject* go = GameObject::Create(name);
  go->dontDestroyOnLoad = true;
  Transform* t = go->transform();
  // Full stretch: (1 - 0) * parent size + 0. UiRect sizes a root canvas from the reference size
  // without reading these fields.
  t->anchorMin = {0, 0};
  t->anchorMax = {1, 1};
  t->sizeDelta = {0, 0};
  auto* canvas = go->AddComponent<Canvas>();
  canvas->sortingOrder = SortingOrderOf(layer);
  go->AddComponent<CanvasScaler>();
  return canvas;
}

}  // namespace engine
