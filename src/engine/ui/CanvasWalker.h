#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/DrawList.h"
#include "engine/ui/UiRect.h"

namespace engine {

class Canvas;
class CanvasGroup;
class Graphic;
class Mask;
class Scene;
class UiDrawable;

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

  // The walk of Draw laid out flat: the root canvases, their live nodes in draw order with the
  // groups, masks and enabled drawing components each carries. It depends only on the shape of the
  // hierarchy, so a caller that draws the same scene every frame keeps one and it is worked out
  // again only when the scene's structure version moved; what may change between frames (places,
  // alphas, sorting orders, mask settings) is still read every frame.
  class Plan {
   private:
    friend class CanvasWalker;
    struct Root {
      Canvas* canvas;
      ObjectId id;
      std::uint32_t firstNode;
      std::uint32_t endNode;
    };
    struct Node {
      const Transform* transform;
      std::int32_t parent;  // index in nodes_; -1 for a root canvas
      const CanvasGroup* group;
      const Mask* mask;
      bool clipsChildren;
      std::uint32_t firstPart;
      std::uint32_t endPart;
    };
    struct Part {
      const Graphic* graphic;
      const UiDrawable* drawable;
    };
    // This frame's, per node; kept for its storage.
    struct State {
      UiNodeRect node;
      float alpha;
      std::optional<Rect> clip;       // what the node's own components are clipped to
      std::optional<Rect> childClip;  // what its children are
    };
    std::vector<Root> roots_;
    std::vector<Node> nodes_;
    std::vector<Part> parts_;
    std::vector<State> states_;
    std::vector<std::uint32_t> order_;
    const Scene* scene_ = nullptr;
    std::uint64_t version_ = 0;
  };
  // The same as Draw, through a plan kept by the caller.
  static void Draw(const Scene& scene, DrawList& list, Plan& plan);
  // Graphics that take hits, bottom first (the last one is topmost).
  static std::vector<RaycastTarget> RaycastTargets(const Scene& scene);

 private:
  static bool PlanHolds(const Scene& scene, const Plan& plan);
  static void MakePlan(const Scene& scene, Plan& plan);
  static void PlanNode(const Transform& t, std::int32_t parent, Plan& plan);
  static void DrawRoot(const Plan::Root& root, DrawList& list, Plan& plan);
};

}  // namespace engine
