#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class ContentSizeFitter;
class HorizontalOrVerticalLayoutGroup;
class LayoutElement;
class Scene;
class Transform;

// Every value that placing a subtree of the interface and laying it out can read: all the rect and
// scene fields of its root and of each node above it (and above one more node, such as a scroll
// view's viewport); the rect fields of the nodes its fitters and layout groups size and place, and
// of those between them and the root; and the settings of its fitters, groups and layout elements.
// Which nodes and components there are is the hierarchy's shape, so a snapshot holds while the
// scene's structure version stays the one it was taken at. Values compare bit for bit.
class RectSnapshot {
 public:
  RectSnapshot();
  ~RectSnapshot();
  RectSnapshot(const RectSnapshot&) = delete;
  RectSnapshot& operator=(const RectSnapshot&) = delete;

  void Take(const Transform& subtree, const Transform& alsoAbove);
  // Only the two nodes and those above them: what placing either of them reads.
  void TakeChains(const Transform& first, const Transform& second);
  // Whether the snapshot was taken of these two (by either Take) and every value it holds is
  // still the same.
  bool Matches(const Transform& first, const Transform& second) const;
  // Holds no longer (it keeps which nodes it reads, for a Take of the same shape).
  void Clear();

 private:
  struct NodeValues;
  struct FitterValues;
  struct GroupValues;
  struct ElementValues;

  // Whether the nodes and components read last time are still those to read.
  bool SameShape(const Transform& first, const Transform& second, bool layouts) const;
  void ReadValuesAgain();
  void Forget();
  // Reads the values again when the shape is the same (false), or forgets everything and begins
  // a snapshot of these two, which the caller fills (true; false without a scene).
  bool StartOver(const Transform& first, const Transform& second, bool layouts);
  static void ReadGroup(const HorizontalOrVerticalLayoutGroup& line, GroupValues& g);
  static void ReadElement(const LayoutElement& element, ElementValues& e);
  static void AddChain(const Transform* t, std::vector<const Transform*>& read);
  void AddNode(const Transform& t, bool sizedOnly);
  // Adds the fitters and groups below `t` and collects the nodes they read into `read`.
  void AddLayouts(const Transform& t, std::vector<const Transform*>& read);

  const Scene* scene_ = nullptr;
  std::uint64_t version_ = 0;
  const Transform* subtree_ = nullptr;
  const Transform* alsoAbove_ = nullptr;
  std::vector<NodeValues> nodes_;
  std::vector<FitterValues> fitters_;
  std::vector<GroupValues> groups_;
  std::vector<ElementValues> elements_;
  bool complete_ = false;  // false: it saw a layout it cannot read, and never matches
  bool layouts_ = false;   // taken by Take (not TakeChains)
  bool valid_ = false;
};

}  // namespace engine
