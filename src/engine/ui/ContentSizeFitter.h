#pragma once

#include "engine/core/Component.h"

namespace engine {

enum class FitMode { Unconstrained, MinSize, PreferredSize };

// Sizes its own rect to what the layout group on the same object needs (a scroll list's content
// grows with its rows). Runs in the layout pass before that group places the children.
class ContentSizeFitter final : public Component {
 public:
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  void ApplyLayout();
};

}  // namespace engine
