/*
 * Measures and places the children of layout groups, and skips the work when nothing it depends on
 * has changed. The list of live children is cached by the scene's structure version, while
 * settings and rect values are read afresh. A row or column sizes its children, then either places
 * them one after another or adds them up into a preferred size. Both results are guarded by a
 * snapshot of their inputs, compared bit for bit. Sizing and snapshots reuse member buffers, even
 * in const methods, so one group must not be measured from two threads at once.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/BitCast.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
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
float PreferredAlong(const LayoutElement* e, const LayoutGroup* g, int axis, Vec2 current) {
  // The element's own sizes win over a nested group, and an unset (negative) preferred size falls
  // through. Preferred 50 with minimum 80 gives 80; minimum 80 alone gives 80 or the current size
  // if larger. An enabled element with neither set still lets the nested group answer.
  if (e && e->enabled()) {
    const float preferred = axis == 0 ? e->preferredWidth : e->preferredHeight;
    const float minimum = axis == 0 ? e->minWidth : e->minHeight;
    if (preferred >= 0) return std::max(preferred, minimum);
    if (minimum >= 0) return std::max(minimum, Axis(current, axis));
  }
  if (g && g->enabled()) return Axis(g->PreferredSize(), axis);
  return Axis(current, axis);
}

}  // namespace

const std::vector<LayoutGroup::LayoutChild>& LayoutGroup::LiveChildren() const {
  const Scene* scene = gameObject()->scene();
  const std::uint64_t version = scene ? scene->StructureVersion() : 0;
  // Version 0 stands for a group without a scene and never matches, so the list is then rebuilt on
  // every call. The returned reference shows the new contents after a rebuild.
  if (version != 0 && version == liveChildrenVersion_) return liveChildren_;
  liveChildren_.clear();
  const Transform* t = transform();
  for (int i = 0; i < t->childCount(); ++i) {
    Transform* child = t->GetChild(i);
    GameObject* go = child->gameObject();
    if (!go->activeSelf() || go->IsDestroyQueued()) continue;
    liveChildren_.push_back({child, go->GetComponent<LayoutElement>(), go->GetComponent<LayoutGroup>()});
  }
  liveChildrenVersion_ = version;
  return liveChildren_;
}

Vec2 LayoutGroup::OwnSize() const {
  return UiRect::Size(*transform());
}

// Anchored positions run y up from the parent's top-left corner and locate the child's pivot,
// hence the negated y. For topLeft (10, 20), size (100, 40) and a centred pivot the result is (60,
// -40).
void LayoutGroup::Place(Transform& child, Vec2 topLeft, Vec2 size) {
  child.anchorMin = {0.0f, 1.0f};
  child.anchorMax = {0.0f, 1.0f};
  child.sizeDelta = size;
  child.anchoredPosition = {topLeft.x + child.pivot.x * size.x,
                            -(topLeft.y + (1.0f - child.pivot.y) * size.y)};
}

// Relies on the alignment values running left to right, then top to bottom, three to a row: index
// 5 gives column 2 and row 1, so (1, 0.5).
Vec2 LayoutGroup::AlignmentFraction() const {
  const int index = static_cast<int>(childAlignment);
  return {static_cast<float>(index % 3) * 0.5f, static_cast<float>(index / 3) * 0.5f};
}

// Works out sizes without touching the children, so measuring can share it with placing. The
// result lives in sized_ and is overwritten by the next call on this group.
const std::vector<HorizontalOrVerticalLayoutGroup::Sized>& HorizontalOrVerticalLayoutGroup::SizeChildren(
    Vec2 inner) const {
  const int along = vertical_ ? 1 : 0;
  const int across = 1 - along;
  const bool control[2] = {childControlWidth, childControlHeight};
  const bool expand[2] = {childForceExpandWidth, childForceExpandHeight};
  const Vec2 parentSize = OwnSize();
  sized_.clear();
  ForEachLayoutChild([&](const LayoutChild& child) {
    // Resolved against the group's size, so a child with stretched anchors reports its real extent
    // and not just its sizeDelta.
    const Rect r = UiRect::LocalRect(*child.transform, parentSize);
    const Vec2 current{r.width, r.height};
    Vec2 size = current;
    if (control[along]) SetAxis(size, along, PreferredAlong(child.element, child.group, along, current));
    if (control[across]) {
      const float wanted =
          expand[across] ? Axis(inner, across) : PreferredAlong(child.element, child.group, across, current);
      SetAxis(size, across, wanted);
    }
    sized_.push_back({child.transform, size});
  });
  return sized_;
}

namespace {

// Comparing bits lets an unchanged NaN match itself, which == would not, so it cannot force a new
// pass each frame. 0 and -0 count as different, which costs only an extra pass.
bool SameBits(float a, float b) {
  return engine::BitCast<std::uint32_t>(a) == engine::BitCast<std::uint32_t>(b);
}
bool SameBits(Vec2 a, Vec2 b) {
  return SameBits(a.x, b.x) && SameBits(a.y, b.y);
}

}  // namespace

bool HorizontalOrVerticalLayoutGroup::Read(Values& values) const {
  const bool asksChildren = childControlWidth || childControlHeight;
  values.ownSize = OwnSize();
  values.settings[0] = padding.left;
  values.settings[1] = padding.right;
  values.settings[2] = padding.top;
  values.settings[3] = padding.bottom;
  values.settings[4] = static_cast<int>(childAlignment);
  values.spacing = spacing;
  // StillAre builds the same bits and the same order of settings; a new setting that affects
  // layout must be added to both, and to Same if it gets its own field.
  values.flags = (childControlWidth ? 1u : 0u) | (childControlHeight ? 2u : 0u) |
                 (childForceExpandWidth ? 4u : 0u) | (childForceExpandHeight ? 8u : 0u) |
                 (vertical_ ? 16u : 0u);
  values.children.clear();
  bool ok = true;
  ForEachLayoutChild([&](const LayoutChild& child) {
    const Transform& t = *child.transform;
    ChildValues& v = values.children.emplace_back();
    v.child = &t;
    v.element = child.element;
    v.rect[0] = t.anchorMin;
    v.rect[1] = t.anchorMax;
    v.rect[2] = t.pivot;
    v.rect[3] = t.sizeDelta;
    v.rect[4] = t.anchoredPosition;
    const LayoutElement* e = child.element;
    v.elementEnabled = e && e->enabled();
    v.sizes[0] = e ? e->minWidth : 0.0f;
    v.sizes[1] = e ? e->minHeight : 0.0f;
    v.sizes[2] = e ? e->preferredWidth : 0.0f;
    v.sizes[3] = e ? e->preferredHeight : 0.0f;
    // A nested group's preferred size depends on its own children, which this snapshot does not
    // hold, so a match could hide a change further down. The rest is still filled in.
    if (asksChildren && child.group && child.group->enabled()) ok = false;
  });
  return ok;
}

bool HorizontalOrVerticalLayoutGroup::Same(const Values& a, const Values& b) {
  if (!SameBits(a.ownSize, b.ownSize) || !SameBits(a.spacing, b.spacing) || a.flags != b.flags ||
      !std::equal(std::begin(a.settings), std::end(a.settings), std::begin(b.settings)) ||
      a.children.size() != b.children.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.children.size(); ++i) {
    const ChildValues& x = a.children[i];
    const ChildValues& y = b.children[i];
    if (x.child != y.child || x.element != y.element || x.elementEnabled != y.elementEnabled) return false;
    for (int k = 0; k < 5; ++k) {
      if (!SameBits(x.rect[k], y.rect[k])) return false;
    }
    for (int k = 0; k < 4; ++k) {
      if (!SameBits(x.sizes[k], y.sizes[k])) return false;
    }
  }
  return true;
}

bool HorizontalOrVerticalLayoutGroup::StillAre(const Values& values) const {
  const unsigned flags = (childControlWidth ? 1u : 0u) | (childControlHeight ? 2u : 0u) |
                         (childForceExpandWidth ? 4u : 0u) | (childForceExpandHeight ? 8u : 0u) |
                         (vertical_ ? 16u : 0u);
  const int settings[5] = {padding.left, padding.right, padding.top, padding.bottom,
                           static_cast<int>(childAlignment)};
  if (flags != values.flags || !SameBits(spacing, values.spacing) ||
      !std::equal(std::begin(settings), std::end(settings), std::begin(values.settings)) ||
      !SameBits(OwnSize(), values.ownSize)) {
    return false;
  }
  const bool asksChildren = childControlWidth || childControlHeight;
  std::size_t i = 0;
  bool same = true;
  ForEachLayoutChild([&](const LayoutChild& child) {
    // The visitor cannot stop the walk, so after a mismatch the remaining children are passed
    // over.
    if (!same) return;
    if (i >= values.children.size()) {
      same = false;
      return;
    }
    const ChildValues& v = values.children[i++];
    const Transform& t = *child.transform;
    const LayoutElement* e = child.element;
    same = v.child == &t && v.element == e && SameBits(v.rect[0], t.anchorMin) &&
           SameBits(v.rect[1], t.anchorMax) && SameBits(v.rect[2], t.pivot) &&
           SameBits(v.rect[3], t.sizeDelta) && SameBits(v.rect[4], t.anchoredPosition) &&
           !(asksChildren && child.group && child.group->enabled()) &&
           (!e || (v.elementEnabled == e->enabled() && SameBits(v.sizes[0], e->minWidth) &&
                   SameBits(v.sizes[1], e->minHeight) && SameBits(v.sizes[2], e->preferredWidth) &&
                   SameBits(v.sizes[3], e->preferredHeight)));
  });
  // The count catches children removed from the end, where all the remaining ones still match.
  return same && i == values.children.size();
}

void HorizontalOrVerticalLayoutGroup::Arrange() {
  // In a settled interface the same values come every frame: one pass that changed nothing
  // stands for the next ones until any of them differs.
  if (arrangedValid_ && StillAre(arranged_)) return;
  if (!Read(now_)) {
    arrangedValid_ = false;
    ArrangeNow();
    return;
  }
  ArrangeNow();
  // Only a pass that left its inputs as they were is remembered. Typically the first call moves
  // the children, the second changes nothing and is recorded, and the third is skipped. If
  // something else moves a child later, StillAre fails and the group places it again.
  arrangedValid_ = Read(after_) && Same(after_, now_);
  if (arrangedValid_) std::swap(arranged_, after_);
}

void HorizontalOrVerticalLayoutGroup::ArrangeNow() {
  const int along = vertical_ ? 1 : 0;
  const int across = 1 - along;
  const Vec2 own = OwnSize();
  const Vec2 inner{own.x - static_cast<float>(padding.left + padding.right),
                   own.y - static_cast<float>(padding.top + padding.bottom)};
  const std::vector<Sized>& children = SizeChildren(inner);
  // Besides having nothing to place, an empty list would make the unsigned size() - 1 below wrap
  // round.
  if (children.empty()) return;

  float total = spacing * static_cast<float>(children.size() - 1);
  for (const Sized& s : children) total += Axis(s.size, along);
  const Vec2 align = AlignmentFraction();
  const float free = Axis(inner, along) - total;
  // Free space is shared out only when there is some; an overfull line starts at the padding.
  // Three children of 50 with spacing 10 take 170, so in an inner width of 300 middle alignment
  // starts at 130 * 0.5 = 65.
  float cursor = free > 0 ? free * Axis(align, along) : 0.0f;
  const Vec2 origin{static_cast<float>(padding.left), static_cast<float>(padding.top)};

  for (const Sized& s : children) {
    Vec2 topLeft{};
    SetAxis(topLeft, along, Axis(origin, along) + cursor);
    // Slack may be negative here, unlike along the line: a child of 140 in an inner height of 100,
    // aligned to the middle, starts 20 above the padding and sticks out equally at both ends.
    const float slack = Axis(inner, across) - Axis(s.size, across);
    SetAxis(topLeft, across, Axis(origin, across) + slack * Axis(align, across));
    Place(*s.child, topLeft, s.size);
    cursor += Axis(s.size, along) + spacing;
  }
}

Vec2 HorizontalOrVerticalLayoutGroup::Preferred() const {
  if (preferredValid_ && StillAre(preferredFor_)) return preferred_;
  // One snapshot is enough because measuring does not move the children, whereas Arrange has to
  // read again after its pass. When Read returns false the size is recomputed on every call.
  preferredValid_ = Read(preferredFor_);
  preferred_ = PreferredNow();
  return preferred_;
}

Vec2 HorizontalOrVerticalLayoutGroup::PreferredNow() const {
  const int along = vertical_ ? 1 : 0;
  const int across = 1 - along;
  const Vec2 own = OwnSize();
  const Vec2 inner{own.x - static_cast<float>(padding.left + padding.right),
                   own.y - static_cast<float>(padding.top + padding.bottom)};
  const std::vector<Sized>& children = SizeChildren(inner);
  float total = children.empty() ? 0.0f : spacing * static_cast<float>(children.size() - 1);
  float widest = 0.0f;
  for (const Sized& s : children) {
    total += Axis(s.size, along);
    // Across the line the largest child decides. If that axis is both controlled and expanded,
    // each child already has the inner size, so a group with children reports its current size
    // there.
    widest = std::max(widest, Axis(s.size, across));
  }
  Vec2 size{};
  SetAxis(size, along, total);
  SetAxis(size, across, widest);
  return {size.x + static_cast<float>(padding.left + padding.right),
          size.y + static_cast<float>(padding.top + padding.bottom)};
}

}  // namespace engine
