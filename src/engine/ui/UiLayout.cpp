#include "engine/ui/UiLayout.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {
namespace {

bool Skipped(const GameObject& go) {
  return !go.activeSelf() || go.IsDestroyQueued();
}

void ApplyNode(ContentSizeFitter* fitter, LayoutGroup* group) {
  if (fitter && fitter->enabled()) fitter->ApplyLayout();
  if (group && group->enabled()) group->ApplyLayout();
}

// Calls visit(fitter, group) for each live node of the subtree that has either, children first.
template <typename Visit>
void ForEachLayoutNode(Transform& t, const Visit& visit) {
  GameObject* go = t.gameObject();
  if (Skipped(*go)) return;
  // Children may be added or removed by nothing here, but walk by index all the same.
  for (int i = 0; i < t.childCount(); ++i) ForEachLayoutNode(*t.GetChild(i), visit);
  auto* fitter = go->GetComponent<ContentSizeFitter>();
  auto* group = go->GetComponent<LayoutGroup>();
  if (fitter || group) visit(fitter, group);
}

void RebuildNode(Transform& t) {
  ForEachLayoutNode(t, ApplyNode);
}

void RebuildCanvases(Transform& t) {
  GameObject* go = t.gameObject();
  if (Skipped(*go)) return;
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

void UiLayout::MakePlan(Transform& root, Plan& plan) {
  const Scene* scene = root.gameObject()->scene();
  plan.steps_.clear();
  plan.root_ = &root;
  plan.scene_ = scene;
  plan.version_ = scene ? scene->StructureVersion() : 0;
  plan.rootActive_ = root.gameObject()->activeInHierarchy();
  if (!plan.rootActive_) return;
  ForEachLayoutNode(root, [&plan](ContentSizeFitter* fitter, LayoutGroup* group) {
    plan.steps_.push_back({fitter, group});
  });
}

void UiLayout::Rebuild(Transform& root, Plan& plan) {
  const Scene* scene = root.gameObject()->scene();
  if (!scene || plan.root_ != &root || plan.scene_ != scene || plan.version_ != scene->StructureVersion()) {
    MakePlan(root, plan);
  }
  if (!plan.rootActive_) return;
  // Applying a layout moves and sizes rects; it never adds, removes or reorders anything.
  for (const Plan::Step& step : plan.steps_) ApplyNode(step.fitter, step.group);
}

}  // namespace engine
