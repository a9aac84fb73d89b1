#include "engine/ui/CanvasWalker.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask2D.h"

namespace engine {
namespace {

struct WalkState {
  UiNodeRect node;
  float alpha = 1.0f;
  bool blocksRaycasts = true;
  std::optional<Rect> clip;
};

std::optional<Rect> Intersect(const std::optional<Rect>& a, const Rect& b) {
  if (!a) return b;
  const float x0 = std::max(a->x, b.x);
  const float y0 = std::max(a->y, b.y);
  const float x1 = std::min(a->x + a->width, b.x + b.width);
  const float y1 = std::min(a->y + a->height, b.y + b.height);
  return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool Live(const GameObject& go) {
  return go.activeSelf() && !go.IsDestroyQueued();
}

void ApplyGroup(const GameObject& go, WalkState& state) {
  const auto* group = go.GetComponent<CanvasGroup>();
  if (!group || !group->enabled()) return;
  if (group->ignoreParentGroups) {
    state.alpha = group->alpha;
    state.blocksRaycasts = group->blocksRaycasts;
  } else {
    state.alpha *= group->alpha;
    state.blocksRaycasts = state.blocksRaycasts && group->blocksRaycasts;
  }
}

// Calls visit(component, state, shown) for each enabled component of each live node, in draw order.
template <typename Visit>
void Walk(const Transform& t, WalkState state, const Visit& visit) {
  const GameObject& go = *t.gameObject();
  ApplyGroup(go, state);
  const auto* mask = go.GetComponent<Mask>();
  const bool hideOwnGraphic = mask && mask->enabled() && !mask->showMaskGraphic;
  for (const auto& c : go.Components()) {
    if (!c->enabled()) continue;
    const bool shown = !(hideOwnGraphic && ComponentCast<Graphic>(c.get()));
    visit(*c, state, shown);
  }
  const auto* rectMask = go.GetComponent<RectMask2D>();
  if ((rectMask && rectMask->enabled()) || (mask && mask->enabled())) {
    state.clip = Intersect(state.clip, UiRect::Bounds(state.node.world, state.node.rect));
  }
  for (int i = 0; i < t.childCount(); ++i) {
    const Transform& child = *t.GetChild(i);
    if (!Live(*child.gameObject())) continue;
    WalkState childState = state;
    childState.node = UiRect::Child(state.node, child);
    Walk(child, childState, visit);
  }
}

void CollectRoots(const Transform& t, std::vector<Canvas*>& out) {
  const GameObject& go = *t.gameObject();
  if (!Live(go)) return;
  if (auto* canvas = go.GetComponent<Canvas>()) {
    if (canvas->enabled()) out.push_back(canvas);
    return;
  }
  for (int i = 0; i < t.childCount(); ++i) CollectRoots(*t.GetChild(i), out);
}

template <typename Visit>
void WalkAll(const Scene& scene, const Visit& visit) {
  for (Canvas* canvas : CanvasWalker::RootCanvases(scene)) {
    WalkState state;
    state.node = UiRect::RootCanvas();
    Walk(*canvas->transform(), state, visit);
  }
}

}  // namespace

std::vector<Canvas*> CanvasWalker::RootCanvases(const Scene& scene) {
  std::vector<Canvas*> out;
  for (const auto& root : scene.Roots()) CollectRoots(*root->transform(), out);
  std::stable_sort(out.begin(), out.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

void CanvasWalker::Draw(const Scene& scene, DrawList& list) {
  WalkAll(scene, [&list](const Component& c, const WalkState& state, bool shown) {
    if (!shown || state.alpha <= 0.0f) return;
    list.SetClip(state.clip);
    if (const auto* graphic = ComponentCast<Graphic>(&c)) {
      graphic->Populate(list, state.node, state.alpha);
    } else if (const auto* drawable = ComponentCast<UiDrawable>(&c)) {
      drawable->PopulateUi(list, state.node, state.alpha);
    }
  });
  list.SetClip(std::nullopt);
}

std::vector<RaycastTarget> CanvasWalker::RaycastTargets(const Scene& scene) {
  std::vector<RaycastTarget> out;
  WalkAll(scene, [&out](const Component& c, const WalkState& state, bool /*shown*/) {
    if (!state.blocksRaycasts) return;
    const auto* graphic = ComponentCast<Graphic>(&c);
    if (!graphic || !graphic->raycastTarget) return;
    out.push_back({const_cast<Graphic*>(graphic), state.node, state.clip});
  });
  return out;
}

}  // namespace engine
