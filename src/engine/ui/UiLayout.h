#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class ContentSizeFitter;
class LayoutGroup;
class Scene;
class Transform;

// The layout pass: content size fitters and layout groups of the active interface, children
// first, so nested lists settle their sizes before their parents place them. The frame runs it
// before drawing; the event system before hit testing; a scroll view before reading its bounds.
class UiLayout {
 public:
  // Which nodes of one subtree carry a fitter or a group, in the order the pass applies them. It
  // depends only on the shape of the hierarchy, so a caller that lays out the same subtree every
  // frame keeps one and it is worked out again only when the scene's structure version moved.
  class Plan {
   private:
    friend class UiLayout;
    struct Step {
      ContentSizeFitter* fitter;
      LayoutGroup* group;
    };
    std::vector<Step> steps_;
    const Transform* root_ = nullptr;
    const Scene* scene_ = nullptr;
    std::uint64_t version_ = 0;
    bool rootActive_ = false;
  };

  static void Rebuild(Scene& scene);
  static void Rebuild(Transform& root);
  // The same as Rebuild(root), through a plan kept by the caller.
  static void Rebuild(Transform& root, Plan& plan);

 private:
  static void MakePlan(Transform& root, Plan& plan);
};

}  // namespace engine
