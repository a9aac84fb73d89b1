#include "engine/ui/LayoutGroup.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/UiRect.h"

namespace engine {
namespace {

float Axis(Vec2 v, int axis) {
  return axis == 0 ? v.x : v.y;
}
void SetAxis(Vec2& v, int axis, float value) {
  (axis == 0 ? v.x : v.y) = value;
}

// What a child asks for along an axis when its group controls that axis.
float PreferredAlong(const Transform& child, int axis, Vec2 current) {
  if (const auto* e = child.gameObject()->GetComponent<LayoutElement>(); e && e->enabled()) {
    const float preferred = axis == 0 ? e->preferredWidth : e->preferredHeight;
    const float minimum = axis == 0 ? e->minWidth : e->minHeight;
    if (preferred >= 0) return std::max(preferred, minimum);
    if (minimum >= 0) return std::max(minimum, Axis(current, axis));
  }
  if (const auto* g = child.gameObject()->GetComponent<LayoutGroup>(); g && g->enabled()) {
    return Axis(g->PreferredSize(), axis);
  }
  return Axis(current, axis);
}

}  // namespace

std::vector<Transform*> LayoutGroup::LayoutChildren() const {
  std::vector<Transform*> out;
  const Transform* t = transform();
  for (int i = 0; i < t->childCount(); ++i) {
    Transform* child = t->GetChild(i);
    GameObject* go = child->gameObject();
    if (!go->activeSelf() || go->IsDestroyQueued()) continue;
    if (const auto* e = go->GetComponent<LayoutElement>(); e && e->enabled() && e->ignoreLayout) continue;
    out.push_back(child);
  }
  return out;
}

Vec2 LayoutGroup::OwnSize() const {
  return UiRect::Size(*transform());
}

void LayoutGroup::Place(Transform& child, Vec2 topLeft, Vec2 size) {
  child.anchorMin = {0.0f, 1.0f};
  child.anchorMax = {0.0f, 1.0f};
  child.sizeDelta = size;
  child.anchoredPosition = {topLeft.x + child.pivot.x * size.x,
                            -(topLeft.y + (1.0f - child.pivot.y) * size.y)};
}

Vec2 LayoutGroup::AlignmentFraction() const {
  const int index = static_cast<int>(childAlignment);
  return {static_cast<float>(index % 3) * 0.5f, static_cast<float>(index / 3) * 0.5f};
}

std::vector<HorizontalOrVerticalLayoutGroup::Sized> HorizontalOrVerticalLayoutGroup::SizeChildren(
    Vec2 inner) const {
  const int along = vertical_ ? 1 : 0;
  const int across = 1 - along;
  const bool control[2] = {childControlWidth, childControlHeight};
  const bool expand[2] = {childForceExpandWidth, childForceExpandHeight};
  const Vec2 parentSize = OwnSize();
  std::vector<Sized> out;
  for (Transform* child : LayoutChildren()) {
    const Rect r = UiRect::LocalRect(*child, parentSize);
    const Vec2 current{r.width, r.height};
    Vec2 size = current;
    if (control[along]) SetAxis(size, along, PreferredAlong(*child, along, current));
    if (control[across]) {
      const float wanted = expand[across] ? Axis(inner, across) : PreferredAlong(*child, across, current);
      SetAxis(size, across, wanted);
    }
    out.push_back({child, size});
  }
  return out;
}

void HorizontalOrVerticalLayoutGroup::Arrange() {
  const int along = vertical_ ? 1 : 0;
  const int across = 1 - along;
  const Vec2 own = OwnSize();
  const Vec2 inner{own.x - static_cast<float>(padding.left + padding.right),
                   own.y - static_cast<float>(padding.top + padding.bottom)};
  const std::vector<Sized> children = SizeChildren(inner);
  if (children.empty()) return;

  float total = spacing * static_cast<float>(children.size() - 1);
  for (const Sized& s : children) total += Axis(s.size, along);
  const Vec2 align = AlignmentFraction();
  const float free = Axis(inner, along) - total;
  float cursor = free > 0 ? free * Axis(align, along) : 0.0f;
  const Vec2 origin{static_cast<float>(padding.left), static_cast<float>(padding.top)};

  for (const Sized& s : children) {
    Vec2 topLeft{};
    SetAxis(topLeft, along, Axis(origin, along) + cursor);
    const float slack = Axis(inner, across) - Axis(s.size, across);
    SetAxis(topLeft, across, Axis(origin, across) + slack * Axis(align, across));
    Place(*s.child, topLeft, s.size);
    cursor += Axis(s.size, along) + spacing;
  }
}

Vec2 HorizontalOrVerticalLayoutGroup::Preferred() const {
  const int along = vertical_ ? 1 : 0;
  const int across = 1 - along;
  const Vec2 own = OwnSize();
  const Vec2 inner{own.x - static_cast<float>(padding.left + padding.right),
                   own.y - static_cast<float>(padding.top + padding.bottom)};
  const std::vector<Sized> children = SizeChildren(inner);
  float total = children.empty() ? 0.0f : spacing * static_cast<float>(children.size() - 1);
  float widest = 0.0f;
  for (const Sized& s : children) {
    total += Axis(s.size, along);
    widest = std::max(widest, Axis(s.size, across));
  }
  Vec2 size{};
  SetAxis(size, along, total);
  SetAxis(size, across, widest);
  return {size.x + static_cast<float>(padding.left + padding.right),
          size.y + static_cast<float>(padding.top + padding.bottom)};
}

}  // namespace engine
