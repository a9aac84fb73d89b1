#pragma once

namespace engine {

class Scene;
class Transform;

// The layout pass: content size fitters and layout groups of the active interface, children
// first, so nested lists settle their sizes before their parents place them. The frame runs it
// before drawing; the event system before hit testing; a scroll view before reading its bounds.
class UiLayout {
 public:
  static void Rebuild(Scene& scene);
  static void Rebuild(Transform& root);
};

}  // namespace engine
