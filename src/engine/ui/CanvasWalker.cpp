/*
 * Walks the live interface from its root canvases down, passing place, alpha and clip from parent
 * to child. There are two routes: WalkAll recurses over the scene for the plain Draw and for
 * RaycastTargets, while Draw with a Plan runs over flat arrays that PlanNode filled earlier. Both
 * must decide alike about groups, masks and clips, so a change to the drawing rules in Walk or
 * ApplyGroup needs its match in PlanNode and DrawRoot.
 */
#include "engine/ui/CanvasWalker.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Prefetch.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask2D.h"

namespace engine {
namespace {

// What a node inherits from above. Walk takes it by value, so changes made for one branch do not
// reach its siblings.
struct WalkState {
  UiNodeRect node;
  float alpha = 1.0f;
  bool blocksRaycasts = true;
  std::optional<Rect> clip;
};

// No value in a means no clip yet, so b stands alone. Rects that do not meet give a zero size, not
// a missing clip: x spans 0 to 100 and 150 to 250 give x0 = 150, x1 = 100 and width 0, which
// further intersections cannot widen.
std::optional<Rect> Intersect(const std::optional<Rect>& a, const Rect& b) {
  if (!a) return b;
  const float x0 = std::max(a->x, b.x);
  const float y0 = std::max(a->y, b.y);
  const float x1 = std::min(a->x + a->width, b.x + b.width);
  const float y1 = std::min(a->y + a->height, b.y + b.height);
  return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The object's own flag is enough: the walks come down from the scene roots and stop at a node
// that is not live, which cuts off its subtree.
bool Live(const GameObject& go) {
  return go.activeSelf() && !go.IsDestroyQueued();
}

void ApplyGroup(const GameObject& go, WalkState& state) {
  const auto* group = go.GetComponent<CanvasGroup>();
  if (!group || !group->enabled()) return;
  // With 0.5 coming from above and a group alpha of 0.4, the subtree gets 0.2; with
  // ignoreParentGroups it gets 0.4, and blocksRaycasts likewise starts afresh.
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
  // An enabled mask can hide its own graphic and still clip its children. Visitors are told
  // through shown instead of being skipped, because hit collection ignores it.
  const bool hideOwnGraphic = mask && mask->enabled() && !mask->showMaskGraphic;
  for (const auto& c : go.Components()) {
    if (!c->enabled()) continue;
    const bool shown = !(hideOwnGraphic && ComponentCast<Graphic>(c.get()));
    visit(*c, state, shown);
  }
  const auto* rectMask = go.GetComponent<RectMask2D>();
  // The clip is narrowed only after the node's own components were visited, so a mask cuts its
  // children and not itself. Both mask kinds clip to the bounds of the node's rectangle.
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
    // A disabled canvas also ends the search, so nothing under it is collected, not even an
    // enabled canvas. Nested canvases are reached by the walk as ordinary nodes.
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
  // Stable, so equal orders keep scene order: A, B, C with orders 1, 0, 0 come out as B, C, A.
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
  // Leaves no clip behind for whatever is added to the list next.
  list.SetClip(std::nullopt);
}

bool CanvasWalker::PlanHolds(const Scene& scene, const Plan& plan) {
  if (plan.scene_ != &scene || plan.version_ != scene.StructureVersion()) return false;
  // The same address and version could be another scene by now: its canvases would be gone.
  for (const Plan::Root& root : plan.roots_) {
    if (Object::Resolve(root.id) != root.canvas) return false;
  }
  return true;
}

void CanvasWalker::MakePlan(const Scene& scene, Plan& plan) {
  plan.roots_.clear();
  plan.nodes_.clear();
  plan.parts_.clear();
  plan.scene_ = &scene;
  plan.version_ = scene.StructureVersion();
  std::vector<Canvas*> canvases;
  for (const auto& root : scene.Roots()) CollectRoots(*root->transform(), canvases);
  for (Canvas* canvas : canvases) {
    // PlanNode appends a whole canvas subtree before returning, so firstNode up to but not
    // including endNode covers just this root's nodes.
    const auto first = static_cast<std::uint32_t>(plan.nodes_.size());
    PlanNode(*canvas->transform(), -1, plan);
    plan.roots_.push_back({canvas, canvas->GetId(), first, static_cast<std::uint32_t>(plan.nodes_.size())});
  }
}

// The same decisions Walk makes about a node, taken once: which group and mask apply, whether it
// clips its children and which of its components draw.
void CanvasWalker::PlanNode(const Transform& t, std::int32_t parent, Plan& plan) {
  const GameObject& go = *t.gameObject();
  const auto* group = go.GetComponent<CanvasGroup>();
  const auto* mask = go.GetComponent<Mask>();
  const auto* rectMask = go.GetComponent<RectMask2D>();
  const bool masks = mask && mask->enabled();
  Plan::Node node{&t,
                  parent,
                  group && group->enabled() ? group : nullptr,
                  masks ? mask : nullptr,
                  masks || (rectMask && rectMask->enabled()),
                  static_cast<std::uint32_t>(plan.parts_.size()),
                  0};
  for (const auto& c : go.Components()) {
    if (!c->enabled()) continue;
    if (const auto* graphic = ComponentCast<Graphic>(c.get())) {
      plan.parts_.push_back({graphic, nullptr});
    } else if (const auto* drawable = ComponentCast<UiDrawable>(c.get())) {
      plan.parts_.push_back({nullptr, drawable});
    }
  }
  // The part range must be closed and the node stored before the recursion: children append to
  // both arrays, and DrawRoot needs a parent's index to be lower than its children's. An index is
  // passed down because growing nodes_ may move its elements.
  node.endPart = static_cast<std::uint32_t>(plan.parts_.size());
  const auto self = static_cast<std::int32_t>(plan.nodes_.size());
  plan.nodes_.push_back(node);
  for (int i = 0; i < t.childCount(); ++i) {
    const Transform& child = *t.GetChild(i);
    if (Live(*child.gameObject())) PlanNode(child, self, plan);
  }
}

void CanvasWalker::Draw(const Scene& scene, DrawList& list, Plan& plan) {
  if (!PlanHolds(scene, plan)) MakePlan(scene, plan);
  plan.states_.resize(plan.nodes_.size());
  plan.order_.clear();
  for (std::uint32_t i = 0; i < plan.roots_.size(); ++i) plan.order_.push_back(i);
  // Indices are sorted and roots_ stays in scene order, so ties fall the same way every frame even
  // after a sortingOrder has changed.
  std::stable_sort(plan.order_.begin(), plan.order_.end(), [&plan](std::uint32_t a, std::uint32_t b) {
    return plan.roots_[a].canvas->sortingOrder < plan.roots_[b].canvas->sortingOrder;
  });
  for (std::uint32_t i : plan.order_) DrawRoot(plan.roots_[i], list, plan);
  list.SetClip(std::nullopt);
}

void CanvasWalker::DrawRoot(const Plan::Root& root, DrawList& list, Plan& plan) {
  // Parents come before their children, so each node's state follows from one already worked out.
  for (std::uint32_t i = root.firstNode; i < root.endNode; ++i) {
    // What a node two steps ahead reads is on its way from memory while this one is drawn: its
    // transform, and the fields of its drawing components (in their first few cache lines).
    if (i + 2 < root.endNode) {
      const Plan::Node& ahead = plan.nodes_[i + 2];
      Prefetch(ahead.transform, sizeof(Transform));
      for (std::uint32_t p = ahead.firstPart; p < ahead.endPart; ++p) {
        const Plan::Part& part = plan.parts_[p];
        Prefetch(part.graphic ? static_cast<const void*>(part.graphic) : part.drawable, 256);
      }
    }
    const Plan::Node& node = plan.nodes_[i];
    Plan::State& state = plan.states_[i];
    if (node.parent < 0) {
      state.node = UiRect::RootCanvas();
      state.alpha = 1.0f;
      state.clip.reset();
    } else {
      const Plan::State& above = plan.states_[static_cast<std::size_t>(node.parent)];
      state.node = UiRect::Child(above.node, *node.transform);
      state.alpha = above.alpha;
      state.clip = above.childClip;
    }
    if (node.group)
      state.alpha = node.group->ignoreParentGroups ? node.group->alpha : state.alpha * node.group->alpha;
    const bool hideOwnGraphic = node.mask && !node.mask->showMaskGraphic;
    // At alpha 0 the node draws nothing, but its childClip is still worked out and its children
    // still follow, as a group with ignoreParentGroups may make them visible again.
    if (state.alpha > 0.0f) {
      for (std::uint32_t p = node.firstPart; p < node.endPart; ++p) {
        const Plan::Part& part = plan.parts_[p];
        if (part.graphic) {
          if (hideOwnGraphic) continue;
          list.SetClip(state.clip);
          part.graphic->Populate(list, state.node, state.alpha);
        } else {
          list.SetClip(state.clip);
          part.drawable->PopulateUi(list, state.node, state.alpha);
        }
      }
    }
    state.childClip = node.clipsChildren
                          ? Intersect(state.clip, UiRect::Bounds(state.node.world, state.node.rect))
                          : state.clip;
  }
}

// Neither alpha nor shown is looked at, so a fully transparent graphic, or one hidden by its mask,
// still takes hits.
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
