#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class GameObject;

// Place of an object in the hierarchy and in space. It owns its children (ordered: the sibling
// index is draw order inside a canvas) and carries both the scene fields (local position, rotation
// about z in degrees, scale) and the interface rect fields (anchors, pivot, anchored position, size).
class Transform final : public Component {
 public:
  Transform* parent() const { return parent_; }
  // Reparents; nullptr makes the object a root of its scene. A parent inside this object's own
  // subtree is refused. The local fields are kept unless worldPositionStays.
  void SetParent(Transform* parent, bool worldPositionStays = false);

  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  // Finds by a "/"-separated path of names, each one level down (direct children only); the first
  // child of a matching name wins at each level. Inactive children are found too.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* ancestor) const;
  Transform* root();

  // Scene space.
  Vec3 localPosition{};
  float localRotation = 0.0f;  // degrees about z
  Vec3 localScale{1.0f, 1.0f, 1.0f};
  Vec3 position() const;
  void SetPosition(Vec3 world);
  float rotation() const;
  Vec3 lossyScale() const;
  // Scene-space point of a local point.
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;

  // Interface rect fields (reference pixels, y up). Meaningful under a canvas.
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{};
  Vec2 sizeDelta{100.0f, 100.0f};

  // Kept by the interface code: the outermost canvas at or above this node, as of the scene's
  // structure version (0: not worked out yet).
  struct CanvasMemo {
    const Transform* rootCanvas = nullptr;
    std::uint64_t version = 0;
  };
  mutable CanvasMemo canvasMemo;

 private:
  friend class GameObject;
  friend class Scene;

  std::unique_ptr<GameObject> DetachChild(GameObject* child);

  Transform* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
};

}  // namespace engine
