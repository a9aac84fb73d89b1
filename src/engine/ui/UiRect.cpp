#include "engine/ui/UiRect.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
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

// The outermost canvas at or above `t`: the root of its interface; nullptr outside every canvas.
// Only the shape of the hierarchy decides it, so each node remembers it per structure version.
const Transform* RootCanvasOf(const Transform& t) {
  const Scene* scene = t.gameObject()->scene();
  const std::uint64_t version = scene ? scene->StructureVersion() : 0;
  if (version != 0 && t.canvasMemo.version == version) return t.canvasMemo.rootCanvas;
  const Transform* above = t.parent() ? RootCanvasOf(*t.parent()) : nullptr;
  const Transform* rootCanvas = above ? above : (t.gameObject()->GetComponent<Canvas>() ? &t : nullptr);
  t.canvasMemo = {rootCanvas, version};
  return rootCanvas;
}

// Composes the placement from the root canvas down to `t`, which lies at or below it.
UiNodeRect PlaceBelow(const Transform& t, const Transform& rootCanvas) {
  if (&t == &rootCanvas) return UiRect::RootCanvas();
  return UiRect::Child(PlaceBelow(*t.parent(), rootCanvas), t);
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
  const Transform* rootCanvas = RootCanvasOf(t);
  if (!rootCanvas) return std::nullopt;
  return PlaceBelow(t, *rootCanvas);
}

namespace {

// A node's size depends only on the sizes and anchors above it, not on where anything sits or how
// it is turned: the same sums LocalRect does at each level, without placing anything.
Vec2 SizeBelow(const Transform& t, const Transform& rootCanvas) {
  if (&t == &rootCanvas) return Screen::ReferenceSize();
  const Rect r = UiRect::LocalRect(t, SizeBelow(*t.parent(), rootCanvas));
  return {r.width, r.height};
}

}  // namespace

Vec2 UiRect::Size(const Transform& t) {
  const Transform* rootCanvas = RootCanvasOf(t);
  return rootCanvas ? SizeBelow(t, *rootCanvas) : Vec2{};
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
