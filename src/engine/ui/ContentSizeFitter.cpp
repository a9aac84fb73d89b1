/*
 * Turns the size an object's layout asks for into a sizeDelta, one axis at a time. Wanted picks
 * the size, from an enabled LayoutElement first and the layout group second; a negative answer
 * means nobody asks, and ApplyLayout then leaves that axis alone.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UiRect.h"

namespace engine {
namespace {

float Wanted(const GameObject& go, int axis, FitMode mode) {
  const auto* element = go.GetComponent<LayoutElement>();
  if (element && element->enabled()) {
    const float value = mode == FitMode::MinSize
                            ? (axis == 0 ? element->minWidth : element->minHeight)
                            : (axis == 0 ? element->preferredWidth : element->preferredHeight);
    if (value >= 0) return value;
  }
  const auto* group = go.GetComponent<LayoutGroup>();
  if (group && group->enabled()) {
    // The group's preferred size answers MinSize too.
    const Vec2 preferred = group->PreferredSize();
    return axis == 0 ? preferred.x : preferred.y;
  }
  return -1.0f;
}

}  // namespace

void ContentSizeFitter::ApplyLayout() {
  Transform* t = transform();
  const Vec2 parentSize = t->parent() ? UiRect::Size(*t->parent()) : Vec2{};
  const FitMode modes[2] = {horizontalFit, verticalFit};
  for (int axis = 0; axis < 2; ++axis) {
    if (modes[axis] == FitMode::Unconstrained) continue;
    const float wanted = Wanted(*gameObject(), axis, modes[axis]);
    if (wanted < 0) continue;
    // Size = anchor span of the parent + sizeDelta.
    if (axis == 0) {
      // Anchors 0 to 1 under a parent 400 wide already give 400, so a wanted width of 300 makes
      // sizeDelta.x -100.
      t->sizeDelta.x = wanted - (t->anchorMax.x - t->anchorMin.x) * parentSize.x;
    } else {
      t->sizeDelta.y = wanted - (t->anchorMax.y - t->anchorMin.y) * parentSize.y;
    }
  }
}

}  // namespace engine
