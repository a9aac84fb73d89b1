#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Canvas;
class ContentSizeFitter;
class LayoutGroup;
class Scene;
class Transform;

// The layout pass: content size fitters and layout groups of the active interface, children
// first, so nested lists settle their sizes before their parents place them. The frame runs it
// before drawing; the event system before hit testing; a scroll view before reading its bounds.
class UiLayout {
  struct Step {
    ContentSizeFitter* fitter;
    LayoutGroup* group;
  };

 public:
  // Which nodes of one subtree carry a fitter or a group, in the order the pass applies them. It
  // depends only on the shape of the hierarchy, so a caller that lays out the same subtree every
  // frame keeps one and it is worked out again only when the scene's structure version moved.
  class Plan {
   private:
    friend class UiLayout;
    std::vector<Step> steps_;
    const Transform* root_ = nullptr;
    const Scene* scene_ = nullptr;
    std::uint64_t version_ = 0;
    bool rootActive_ = false;
  };

  // The same for the whole scene: the nodes of every canvas that has none above it, canvas after
  // canvas. Kept by a caller that lays out the scene every frame (the screen composer).
  class ScenePlan {
   private:
    friend class UiLayout;
    std::vector<Step> steps_;
    // The canvases the steps lie under: a scene made anew at the same address with the same
    // version would not have them.
    std::vector<std::pair<const Canvas*, ObjectId>> canvases_;
    const Scene* scene_ = nullptr;
    std::uint64_t version_ = 0;
  };

  static void Rebuild(Scene& scene);
  static void Rebuild(Transform& root);
  // The same as Rebuild(scene) and Rebuild(root), through a plan kept by the caller.
  static void Rebuild(Scene& scene, ScenePlan& plan);
  static void Rebuild(Transform& root, Plan& plan);

 private:
  static bool PlanHolds(const Scene& scene, const ScenePlan& plan);
  static void MakePlan(Scene& scene, ScenePlan& plan);
  static void MakePlan(Transform& root, Plan& plan);
};

}  // namespace engine
