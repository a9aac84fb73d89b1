#include "engine/ui/UiLayout.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {
namespace {

void RebuildNode(Transform& t) {
  GameObject* go = t.gameObject();
  if (!go->activeSelf() || go->IsDestroyQueued()) return;
  // Children may be added or removed by nothing here, but walk by index all the same.
  for (int i = 0; i < t.childCount(); ++i) RebuildNode(*t.GetChild(i));
  if (auto* fitter = go->GetComponent<ContentSizeFitter>(); fitter && fitter->enabled())
    fitter->ApplyLayout();
  if (auto* group = go->GetComponent<LayoutGroup>(); group && group->enabled()) group->ApplyLayout();
}

void RebuildCanvases(Transform& t) {
  GameObject* go = t.gameObject();
  if (!go->activeSelf() || go->IsDestroyQueued()) return;
  if (go->GetComponent<Canvas>()) {
    RebuildNode(t);
    return;
  }
  for (int i = 0; i < t.childCount(); ++i) RebuildCanvases(*t.GetChild(i));
}

}  // namespace

void UiLayout::Rebuild(Scene& scene) {
  for (const auto& root : scene.Roots()) RebuildCanvases(*root->transform());
}

void UiLayout::Rebuild(Transform& root) {
  if (!root.gameObject()->activeInHierarchy()) return;
  RebuildNode(root);
}

}  // namespace engine
