#include "engine/ui/RectSnapshot.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/BitCast.h"
#include "engine/core/ComponentCast.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {
namespace {

void SortUnique(std::vector<const Transform*>& nodes) {
  std::sort(nodes.begin(), nodes.end());
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
}

constexpr int kNodeFloats = 17;

void ReadNode(const Transform& t, float (&out)[kNodeFloats]) {
  const float values[kNodeFloats] = {
      t.localPosition.x, t.localPosition.y, t.localPosition.z, t.localRotation,      t.localScale.x,
      t.localScale.y,    t.localScale.z,    t.anchorMin.x,     t.anchorMin.y,        t.anchorMax.x,
      t.anchorMax.y,     t.pivot.x,         t.pivot.y,         t.anchoredPosition.x, t.anchoredPosition.y,
      t.sizeDelta.x,     t.sizeDelta.y};
  std::memcpy(out, values, sizeof(values));
}

}  // namespace

struct RectSnapshot::NodeValues {
  const Transform* node;
  // Where a node sits and how it is turned and scaled (the first seven values) matter
  // only on the placed chains; a layout reads no more than the rect fields of what it sizes.
  bool sizedOnly;
  float values[kNodeFloats];
};

struct RectSnapshot::FitterValues {
  const ContentSizeFitter* fitter;
  FitMode horizontal;
  FitMode vertical;
};

struct RectSnapshot::GroupValues {
  const HorizontalOrVerticalLayoutGroup* group;
  int settings[5];  // padding left, right, top, bottom, alignment
  float spacing;
  bool flags[4];  // control width, control height, expand width, expand height
};

struct RectSnapshot::ElementValues {
  const LayoutElement* element;
  float sizes[4];  // minWidth, minHeight, preferredWidth, preferredHeight
  bool ignoreLayout;
};

namespace {

// Which of ReadNode's values count: all of them, or the rect fields only (not where the node sits
// or how it is turned and scaled, the first seven).
constexpr std::uint32_t kAll = 0xffffffffu;
constexpr std::uint32_t kPlacedMask[kNodeFloats] = {kAll, kAll, kAll, kAll, kAll, kAll, kAll, kAll, kAll,
                                                    kAll, kAll, kAll, kAll, kAll, kAll, kAll, kAll};
constexpr std::uint32_t kSizedMask[kNodeFloats] = {0,    0,    0,    0,    0,    0,    0,    kAll, kAll,
                                                   kAll, kAll, kAll, kAll, kAll, kAll, kAll, kAll};

// Whether the node's fields are still those ReadNode gave, as far as `mask` says they count. One
// pass over all of them, which the compiler can do a few at a time.
bool StillSame(const Transform& t, const float (&v)[kNodeFloats], const std::uint32_t (&mask)[kNodeFloats]) {
  float now[kNodeFloats];
  ReadNode(t, now);
  std::uint32_t differ = 0;
  for (int i = 0; i < kNodeFloats; ++i)
    differ |= (BitCast<std::uint32_t>(now[i]) ^ BitCast<std::uint32_t>(v[i])) & mask[i];
  return differ == 0;
}

// The first of ReadNode's values that count for a rect-only node.
constexpr int kFirstRectFloat = 7;

// Whether a transform keeps ReadNode's values side by side in ReadNode's order (the fields are
// declared so, and no compiler here pads between floats). Then a node is compared straight from
// its memory, eight bytes at a time.
bool FieldsSideBySide(const Transform& t) {
  const auto base = reinterpret_cast<std::uintptr_t>(&t.localPosition.x);
  const float* const fields[kNodeFloats] = {&t.localPosition.x, &t.localPosition.y,    &t.localPosition.z,
                                            &t.localRotation,   &t.localScale.x,       &t.localScale.y,
                                            &t.localScale.z,    &t.anchorMin.x,        &t.anchorMin.y,
                                            &t.anchorMax.x,     &t.anchorMax.y,        &t.pivot.x,
                                            &t.pivot.y,         &t.anchoredPosition.x, &t.anchoredPosition.y,
                                            &t.sizeDelta.x,     &t.sizeDelta.y};
  for (int i = 0; i < kNodeFloats; ++i) {
    if (reinterpret_cast<std::uintptr_t>(fields[i]) - base != static_cast<std::uintptr_t>(i) * sizeof(float))
      return false;
  }
  return true;
}

// The layout is the same for every transform: worked out from the first one asked about.
bool SideBySide(const Transform& t) {
  static const bool sideBySide = FieldsSideBySide(t);
  return sideBySide;
}

// Bit for bit, `count` floats (a constant) from `now` against `kept`: sixteen bytes at a time
// where the processor has them, else eight.
template <int count>
bool SameFloats(const float* now, const float* kept) {
  int i = 0;
#if defined(__SSE2__)
  __m128i differ16 = _mm_setzero_si128();
  for (; i + 4 <= count; i += 4) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(now + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kept + i));
    differ16 = _mm_or_si128(differ16, _mm_xor_si128(a, b));
  }
  const bool sameSoFar = _mm_movemask_epi8(_mm_cmpeq_epi8(differ16, _mm_setzero_si128())) == 0xffff;
  if (!sameSoFar) return false;
#endif
  std::uint64_t differ = 0;
  for (; i + 2 <= count; i += 2) {
    std::uint64_t a;
    std::uint64_t b;
    std::memcpy(&a, now + i, sizeof a);
    std::memcpy(&b, kept + i, sizeof b);
    differ |= a ^ b;
  }
  if (i < count) differ |= BitCast<std::uint32_t>(now[i]) ^ BitCast<std::uint32_t>(kept[i]);
  return differ == 0;
}

}  // namespace

RectSnapshot::RectSnapshot() = default;
RectSnapshot::~RectSnapshot() = default;

void RectSnapshot::Clear() {
  valid_ = false;
}

void RectSnapshot::Forget() {
  valid_ = false;
  layouts_ = false;
  scene_ = nullptr;
  version_ = 0;
  subtree_ = nullptr;
  alsoAbove_ = nullptr;
  nodes_.clear();
  fitters_.clear();
  groups_.clear();
  elements_.clear();
  complete_ = false;
}

void RectSnapshot::AddChain(const Transform* t, std::vector<const Transform*>& read) {
  for (; t; t = t->parent()) read.push_back(t);
}

void RectSnapshot::AddNode(const Transform& t, bool sizedOnly) {
  NodeValues& v = nodes_.emplace_back();
  std::memset(&v, 0, sizeof(v));
  v.node = &t;
  v.sizedOnly = sizedOnly;
  ReadNode(t, v.values);
  if (const auto* element = t.gameObject()->GetComponent<LayoutElement>()) {
    ElementValues& e = elements_.emplace_back();
    std::memset(&e, 0, sizeof(e));
    e.element = element;
    ReadElement(*element, e);
  }
}

void RectSnapshot::ReadGroup(const HorizontalOrVerticalLayoutGroup& line, GroupValues& g) {
  g.settings[0] = line.padding.left;
  g.settings[1] = line.padding.right;
  g.settings[2] = line.padding.top;
  g.settings[3] = line.padding.bottom;
  g.settings[4] = static_cast<int>(line.childAlignment);
  g.spacing = line.spacing;
  g.flags[0] = line.childControlWidth;
  g.flags[1] = line.childControlHeight;
  g.flags[2] = line.childForceExpandWidth;
  g.flags[3] = line.childForceExpandHeight;
}

void RectSnapshot::ReadElement(const LayoutElement& element, ElementValues& e) {
  e.sizes[0] = element.minWidth;
  e.sizes[1] = element.minHeight;
  e.sizes[2] = element.preferredWidth;
  e.sizes[3] = element.preferredHeight;
  e.ignoreLayout = element.ignoreLayout;
}

void RectSnapshot::AddLayouts(const Transform& t, std::vector<const Transform*>& read) {
  const GameObject* go = t.gameObject();
  // An inactive node and what is under it take no part; activating it moves the structure version.
  if (!go->activeSelf() || go->IsDestroyQueued()) return;
  const auto* fitter = go->GetComponent<ContentSizeFitter>();
  const auto* group = go->GetComponent<LayoutGroup>();
  if (fitter || group) {
    // A layout reads its node's size, which the nodes between it and the canvas make.
    for (const Transform* up = &t; up && up != subtree_; up = up->parent()) read.push_back(up);
  }
  if (fitter) {
    FitterValues& f = fitters_.emplace_back();
    std::memset(&f, 0, sizeof(f));
    f.fitter = fitter;
    f.horizontal = fitter->horizontalFit;
    f.vertical = fitter->verticalFit;
  }
  if (group) {
    const auto* line = ComponentCast<HorizontalOrVerticalLayoutGroup>(group);
    if (!line) {
      complete_ = false;
    } else {
      GroupValues& g = groups_.emplace_back();
      std::memset(&g, 0, sizeof(g));
      g.group = line;
      ReadGroup(*line, g);
    }
    // A group reads the rect fields and layout elements of the children it places.
    for (int i = 0; i < t.childCount(); ++i) read.push_back(t.GetChild(i));
  }
  for (int i = 0; i < t.childCount(); ++i) AddLayouts(*t.GetChild(i), read);
}

bool RectSnapshot::SameShape(const Transform& first, const Transform& second, bool layouts) const {
  const Scene* scene = first.gameObject()->scene();
  return scene_ && scene == scene_ && scene_->StructureVersion() == version_ && subtree_ == &first &&
         alsoAbove_ == &second && layouts_ == layouts;
}

void RectSnapshot::ReadValuesAgain() {
  for (NodeValues& v : nodes_) ReadNode(*v.node, v.values);
  for (FitterValues& f : fitters_) {
    f.horizontal = f.fitter->horizontalFit;
    f.vertical = f.fitter->verticalFit;
  }
  for (GroupValues& g : groups_) ReadGroup(*g.group, g);
  for (ElementValues& e : elements_) ReadElement(*e.element, e);
}

bool RectSnapshot::StartOver(const Transform& first, const Transform& second, bool layouts) {
  // The same shape holds the same nodes and components: only their values can differ.
  if (SameShape(first, second, layouts)) {
    ReadValuesAgain();
    valid_ = complete_;
    return false;
  }
  Forget();
  scene_ = first.gameObject()->scene();
  if (!scene_) return false;
  layouts_ = layouts;
  version_ = scene_->StructureVersion();
  subtree_ = &first;
  alsoAbove_ = &second;
  complete_ = true;
  return true;
}

void RectSnapshot::Take(const Transform& subtree, const Transform& alsoAbove) {
  if (!StartOver(subtree, alsoAbove, true)) return;
  std::vector<const Transform*> placed{&subtree};
  AddChain(subtree.parent(), placed);
  AddChain(&alsoAbove, placed);
  std::vector<const Transform*> sized;
  AddLayouts(subtree, sized);
  SortUnique(placed);
  SortUnique(sized);
  for (const Transform* t : placed) AddNode(*t, false);
  for (const Transform* t : sized) {
    if (!std::binary_search(placed.begin(), placed.end(), t)) AddNode(*t, true);
  }
  valid_ = complete_;
}

void RectSnapshot::TakeChains(const Transform& first, const Transform& second) {
  if (!StartOver(first, second, false)) return;
  std::vector<const Transform*> read;
  AddChain(&first, read);
  AddChain(&second, read);
  SortUnique(read);
  for (const Transform* t : read) AddNode(*t, false);
  valid_ = complete_;
}

bool RectSnapshot::Matches(const Transform& first, const Transform& second) const {
  if (!valid_ || !scene_ || subtree_ != &first || alsoAbove_ != &second) return false;
  // The same version means the same objects are alive with the same components, so the pointers
  // held here can be read.
  if (first.gameObject()->scene() != scene_ || scene_->StructureVersion() != version_) return false;
  if (!nodes_.empty() && SideBySide(*nodes_.front().node)) {
    for (const NodeValues& v : nodes_) {
      const bool same = v.sizedOnly ? SameFloats<kNodeFloats - kFirstRectFloat>(&v.node->anchorMin.x,
                                                                                v.values + kFirstRectFloat)
                                    : SameFloats<kNodeFloats>(&v.node->localPosition.x, v.values);
      if (!same) return false;
    }
  } else {
    for (const NodeValues& v : nodes_) {
      if (!StillSame(*v.node, v.values, v.sizedOnly ? kSizedMask : kPlacedMask)) return false;
    }
  }
  for (const FitterValues& f : fitters_) {
    if (f.fitter->horizontalFit != f.horizontal || f.fitter->verticalFit != f.vertical) return false;
  }
  for (const GroupValues& g : groups_) {
    const HorizontalOrVerticalLayoutGroup& line = *g.group;
    if (line.padding.left != g.settings[0] || line.padding.right != g.settings[1] ||
        line.padding.top != g.settings[2] || line.padding.bottom != g.settings[3] ||
        static_cast<int>(line.childAlignment) != g.settings[4] ||
        std::memcmp(&line.spacing, &g.spacing, sizeof(float)) != 0 || line.childControlWidth != g.flags[0] ||
        line.childControlHeight != g.flags[1] || line.childForceExpandWidth != g.flags[2] ||
        line.childForceExpandHeight != g.flags[3]) {
      return false;
    }
  }
  for (const ElementValues& e : elements_) {
    const LayoutElement& element = *e.element;
    if (element.ignoreLayout != e.ignoreLayout) return false;
    const float sizes[4] = {element.minWidth, element.minHeight, element.preferredWidth,
                            element.preferredHeight};
    if (std::memcmp(sizes, e.sizes, sizeof(sizes)) != 0) return false;
  }
  return true;
}

}  // namespace engine
