#pragma once

#include <array>
#include <optional>

#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/render/Affine2.h"

namespace engine {

// Where an interface node lies: its rect in its own space (the origin is its pivot) and the map
// from that space to reference pixels.
struct UiNodeRect {
  Affine2 world;
  Rect rect;
};

// Rect layout in the anchor / pivot / anchored-position / size model:
//   the anchors pick two points of the parent rect (anchorMin, anchorMax as fractions);
//   the node's size is the distance between them plus sizeDelta;
//   its pivot sits at the anchors' point interpolated by pivot, moved by anchoredPosition;
//   localPosition (x, y) adds on top, and localRotation / localScale turn and scale about the pivot.
// A root canvas is the whole reference area with its origin at the centre.
class UiRect {
 public:
  // The node's rect, relative to its pivot, inside a parent rect of that size.
  static Rect LocalRect(const Transform& t, Vec2 parentSize);
  // The map from the node's space to its parent's space (whose origin is the parent's pivot).
  static Affine2 LocalToParent(const Transform& t, const Rect& parentRect);
  // Composes a child from its parent's placement.
  static UiNodeRect Child(const UiNodeRect& parent, const Transform& child);
  static UiNodeRect RootCanvas();

  // Placement of any node under a canvas; none for an object outside every canvas.
  static std::optional<UiNodeRect> Compute(const Transform& t);
  // The node's rect size (what a layout reads as its width and height); zero outside a canvas.
  static Vec2 Size(const Transform& t);
  // Corners in reference pixels: bottom-left, bottom-right, top-right, top-left.
  static std::array<Vec2, 4> Corners(const UiNodeRect& node);
  // Axis-aligned bounds of a mapped rect.
  static Rect Bounds(const Affine2& map, const Rect& rect);
  // The node's on-screen rectangle in reference pixels (axis-aligned bounds of its corners).
  static std::optional<Rect> ScreenBounds(const Transform& t);
  // The reference-pixel point of the node's pivot.
  static std::optional<Vec2> WorldPivot(const Transform& t);
  // Moves the node (through localPosition) so that its pivot lands on `screenPoint`.
  static bool SetWorldPivot(Transform& t, Vec2 screenPoint);
  // The point in the node's own space (origin at its pivot).
  static std::optional<Vec2> ScreenPointToLocal(const Transform& t, Vec2 screenPoint);
  static bool ContainsScreenPoint(const Transform& t, Vec2 screenPoint);
  static bool Contains(const UiNodeRect& node, Vec2 screenPoint);
};

}  // namespace engine
