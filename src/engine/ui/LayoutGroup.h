#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

namespace engine {

class LayoutElement;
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
  // A child the group may place, with the layout components it carries (enabled or not).
  struct LayoutChild {
    Transform* transform;
    const LayoutElement* element;
    const LayoutGroup* group;
  };
  // The active children the group places now (ignoreLayout is read at each call).
  template <typename Visit>
  void ForEachLayoutChild(const Visit& visit) const;
  Vec2 OwnSize() const;
  // Puts a child's top-left corner at `topLeft` (measured from the parent's top-left, y down) with
  // the given size.
  static void Place(Transform& child, Vec2 topLeft, Vec2 size);
  // Share of the free space that goes before the block, per axis (0 start, 0.5 middle, 1 end),
  // with y counted from the top.
  Vec2 AlignmentFraction() const;

 private:
  // Which children are live and what they carry changes only with the shape of the hierarchy, so
  // it is looked up once per structure version rather than on every pass.
  const std::vector<LayoutChild>& LiveChildren() const;

  mutable std::vector<LayoutChild> liveChildren_;
  mutable std::uint64_t liveChildrenVersion_ = 0;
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
  // Fills and returns sized_, kept between passes to spare the allocation.
  const std::vector<Sized>& SizeChildren(Vec2 inner) const;
  void ArrangeNow();
  Vec2 PreferredNow() const;
  // Every value a pass reads or writes: the group's own size and settings, and each placed
  // child's identity, rect fields and layout element. A pass over the same values, bit for bit,
  // does exactly the same, so it can be skipped.
  struct ChildValues {
    const Transform* child;
    const LayoutElement* element;
    Vec2 rect[5];    // anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition
    float sizes[4];  // the element's minWidth, minHeight, preferredWidth, preferredHeight
    bool elementEnabled;
  };
  struct Values {
    Vec2 ownSize;
    int settings[5];  // padding left, right, top, bottom, alignment
    float spacing;
    unsigned flags;
    std::vector<ChildValues> children;
  };
  // False when a child's size comes from a nested group this one asks (not followed down).
  bool Read(Values& values) const;
  static bool Same(const Values& a, const Values& b);
  // Whether the values now are `values`, without copying them out first.
  bool StillAre(const Values& values) const;

  bool vertical_;
  mutable std::vector<Sized> sized_;
  mutable Values now_;
  mutable Values after_;
  Values arranged_;  // a pass over these changed nothing (when arrangedValid_)
  bool arrangedValid_ = false;
  mutable Values preferredFor_;  // preferred_ holds for these (when preferredValid_)
  mutable bool preferredValid_ = false;
  mutable Vec2 preferred_{};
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

template <typename Visit>
void LayoutGroup::ForEachLayoutChild(const Visit& visit) const {
  for (const LayoutChild& child : LiveChildren()) {
    if (child.element && child.element->enabled() && child.element->ignoreLayout) continue;
    visit(child);
  }
}

}  // namespace engine
