#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

namespace engine {

class Transform;

struct RectOffset {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
};

// Places the active children of its object (those without LayoutElement::ignoreLayout) inside its
// rect. Children are anchored at the top-left corner and given their size; their localPosition
// still adds on top. The layout pass (UiLayout) runs it children-first.
class LayoutGroup : public Component {
 public:
  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  // Positions the children for the object's current size.
  virtual void ApplyLayout() = 0;
  // The size that holds every child with the padding and spacing.
  virtual Vec2 PreferredSize() const = 0;

 protected:
  std::vector<Transform*> LayoutChildren() const;
  Vec2 OwnSize() const;
  // Puts a child's top-left corner at `topLeft` (measured from the parent's top-left, y down) with
  // the given size.
  static void Place(Transform& child, Vec2 topLeft, Vec2 size);
  // Share of the free space that goes before the block, per axis (0 start, 0.5 middle, 1 end),
  // with y counted from the top.
  Vec2 AlignmentFraction() const;
};

// A row (horizontal) or a column (vertical) of children separated by `spacing`.
// Along the line each child keeps its height (or width), or its preferred size when the group
// controls that axis; across the line a child fills the group when the group controls that axis
// and forces expansion, otherwise it keeps its size and is aligned by childAlignment.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0.0f;
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}
  void Arrange();
  Vec2 Preferred() const;

 private:
  struct Sized {
    Transform* child;
    Vec2 size;
  };
  std::vector<Sized> SizeChildren(Vec2 inner) const;

  bool vertical_;
};

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
  void ApplyLayout() override { Arrange(); }
  Vec2 PreferredSize() const override { return Preferred(); }
};

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
  void ApplyLayout() override { Arrange(); }
  Vec2 PreferredSize() const override { return Preferred(); }
};

// Preferred and minimum sizes a child offers to its layout group (negative: not set), or
// ignoreLayout to be left alone by it.
class LayoutElement final : public Component {
 public:
  bool ignoreLayout = false;
  float minWidth = -1.0f;
  float minHeight = -1.0f;
  float preferredWidth = -1.0f;
  float preferredHeight = -1.0f;
};

}  // namespace engine
