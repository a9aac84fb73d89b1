#pragma once

#include "engine/core/Component.h"

namespace engine {

// Group settings for a subtree: its alpha multiplies into every graphic below, and it can make the
// subtree ignore the pointer (blocksRaycasts) or refuse interaction while still blocking
// (interactable). Parent groups combine unless ignoreParentGroups.
class CanvasGroup final : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

}  // namespace engine
