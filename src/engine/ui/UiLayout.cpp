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

// Calls visit(canvas) for each live canvas with none above it, in hierarchy order.
template <typename Visit>
void ForEachTopCanvas(Transform& t, const Visit& visit) {
  GameObject* go = t.gameObject();
  if (Skipped(*go)) return;
  if (auto* canvas = go->GetComponent<Canvas>()) {
    visit(*canvas);
    return;
  }
  for (int i = 0; i < t.childCount(); ++i) ForEachTopCanvas(*t.GetChild(i), visit);
}

}  // namespace

void UiLayout::Rebuild(Scene& scene) {
  for (const auto& root : scene.Roots())
    ForEachTopCanvas(*root->transform(), [](Canvas& canvas) { RebuildNode(*canvas.transform()); });
}

bool UiLayout::PlanHolds(const Scene& scene, const ScenePlan& plan) {
  if (plan.scene_ != &scene || plan.version_ != scene.StructureVersion()) return false;
  for (const auto& [canvas, id] : plan.canvases_) {
    if (Object::Resolve(id) != canvas) return false;
  }
  return true;
}

void UiLayout::MakePlan(Scene& scene, ScenePlan& plan) {
  plan.steps_.clear();
  plan.canvases_.clear();
  plan.scene_ = &scene;
  plan.version_ = scene.StructureVersion();
  const auto keep = [&plan](ContentSizeFitter* fitter, LayoutGroup* group) {
    plan.steps_.push_back({fitter, group});
  };
  for (const auto& root : scene.Roots()) {
    ForEachTopCanvas(*root->transform(), [&](Canvas& canvas) {
      plan.canvases_.emplace_back(&canvas, canvas.GetId());
      ForEachLayoutNode(*canvas.transform(), keep);
    });
  }
}

void UiLayout::Rebuild(Scene& scene, ScenePlan& plan) {
  if (!PlanHolds(scene, plan)) MakePlan(scene, plan);
  // As with a subtree's plan: applying a layout never changes the shape of the hierarchy.
  for (const Step& step : plan.steps_) ApplyNode(step.fitter, step.group);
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
  for (const Step& step : plan.steps_) ApplyNode(step.fitter, step.group);
}

}  // namespace engine
