#include "engine/ui/UiRect.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"

namespace engine {
namespace {

Vec2 Lerp(Vec2 a, Vec2 b, Vec2 t) {
  return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}
Vec2 Mul(Vec2 a, Vec2 b) {
  return {a.x * b.x, a.y * b.y};
}

// The chain from the nearest root canvas down to `t`, root first; empty outside every canvas.
std::vector<const Transform*> ChainFromRootCanvas(const Transform& t) {
  std::vector<const Transform*> chain;
  const Transform* rootCanvas = nullptr;
  for (const Transform* p = &t; p; p = p->parent()) {
    chain.push_back(p);
    if (p->gameObject()->GetComponent<Canvas>()) rootCanvas = p;
  }
  if (!rootCanvas) return {};
  while (chain.back() != rootCanvas) chain.pop_back();
  std::reverse(chain.begin(), chain.end());
  return chain;
}

}  // namespace

Rect UiRect::LocalRect(const Transform& t, Vec2 parentSize) {
  const Vec2 size = Mul(t.anchorMax - t.anchorMin, parentSize) + t.sizeDelta;
  return {-t.pivot.x * size.x, -t.pivot.y * size.y, size.x, size.y};
}

Affine2 UiRect::LocalToParent(const Transform& t, const Rect& parentRect) {
  const Vec2 parentMin{parentRect.x, parentRect.y};
  const Vec2 parentSize{parentRect.width, parentRect.height};
  const Vec2 anchorPoint = parentMin + Mul(Lerp(t.anchorMin, t.anchorMax, t.pivot), parentSize);
  const Vec2 pivotPosition = anchorPoint + t.anchoredPosition + t.localPosition.xy();
  return Affine2::Trs(pivotPosition, t.localRotation, {t.localScale.x, t.localScale.y});
}

UiNodeRect UiRect::Child(const UiNodeRect& parent, const Transform& child) {
  return {parent.world * LocalToParent(child, parent.rect),
          LocalRect(child, {parent.rect.width, parent.rect.height})};
}

UiNodeRect UiRect::RootCanvas() {
  const Vec2 size = Screen::ReferenceSize();
  return {Affine2::Translation(size * 0.5f), {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y}};
}

std::optional<UiNodeRect> UiRect::Compute(const Transform& t) {
  const std::vector<const Transform*> chain = ChainFromRootCanvas(t);
  if (chain.empty()) return std::nullopt;
  UiNodeRect node = RootCanvas();
  for (std::size_t i = 1; i < chain.size(); ++i) node = Child(node, *chain[i]);
  return node;
}

Vec2 UiRect::Size(const Transform& t) {
  const auto node = Compute(t);
  return node ? Vec2{node->rect.width, node->rect.height} : Vec2{};
}

std::array<Vec2, 4> UiRect::Corners(const UiNodeRect& node) {
  const Rect& r = node.rect;
  return {node.world.Apply({r.x, r.y}), node.world.Apply({r.x + r.width, r.y}),
          node.world.Apply({r.x + r.width, r.y + r.height}), node.world.Apply({r.x, r.y + r.height})};
}

Rect UiRect::Bounds(const Affine2& map, const Rect& rect) {
  const auto corners = Corners({map, rect});
  Vec2 lo = corners[0];
  Vec2 hi = corners[0];
  for (const Vec2& c : corners) {
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

std::optional<Rect> UiRect::ScreenBounds(const Transform& t) {
  const auto node = Compute(t);
  if (!node) return std::nullopt;
  return Bounds(node->world, node->rect);
}

std::optional<Vec2> UiRect::WorldPivot(const Transform& t) {
  const auto node = Compute(t);
  if (!node) return std::nullopt;
  return node->world.Apply({0, 0});
}

bool UiRect::SetWorldPivot(Transform& t, Vec2 screenPoint) {
  const auto node = Compute(t);
  if (!node) return false;
  const Vec2 current = node->world.Apply({0, 0});
  // The parent's map turns a local offset into a screen offset; invert its linear part.
  const Transform* parent = t.parent();
  const auto parentNode = parent ? Compute(*parent) : std::nullopt;
  Affine2 parentMap = parentNode ? parentNode->world : Affine2::Identity();
  parentMap.tx = 0;
  parentMap.ty = 0;
  bool ok = false;
  const Affine2 inverse = parentMap.Inverse(&ok);
  if (!ok) return false;
  const Vec2 offset = inverse.Apply(screenPoint - current);
  t.localPosition.x += offset.x;
  t.localPosition.y += offset.y;
  return true;
}

std::optional<Vec2> UiRect::ScreenPointToLocal(const Transform& t, Vec2 screenPoint) {
  const auto node = Compute(t);
  if (!node) return std::nullopt;
  bool ok = false;
  const Affine2 inverse = node->world.Inverse(&ok);
  if (!ok) return std::nullopt;
  return inverse.Apply(screenPoint);
}

bool UiRect::ContainsScreenPoint(const Transform& t, Vec2 screenPoint) {
  const auto node = Compute(t);
  return node && Contains(*node, screenPoint);
}

bool UiRect::Contains(const UiNodeRect& node, Vec2 screenPoint) {
  bool ok = false;
  const Affine2 inverse = node.world.Inverse(&ok);
  return ok && node.rect.Contains(inverse.Apply(screenPoint));
}

}  // namespace engine
