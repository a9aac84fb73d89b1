/*
 * Maintains the parent-child tree and converts between a node's local space and the scene.
 * Ownership moves with the tree: reparenting takes the unique_ptr out of one list and puts it into
 * another parent's children or the scene's roots. World values are worked out on each call by
 * recursing up the parents, so changing a local field leaves no cached value to refresh. A point
 * is scaled, rotated about z, then moved; the inverse undoes this in reverse order, starting from
 * the root.
 */
#include "engine/core/Transform.h"

#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {
namespace {

// Counterclockwise with y up: (1, 0, 0) turned by 90 degrees gives about (0, 1, 0).
Vec3 Rotate(Vec3 p, float degrees) {
  if (degrees == 0.0f) return p;
  const float r = degrees * std::numbers::pi_v<float> / 180.0f;
  const float c = std::cos(r);
  const float s = std::sin(r);
  return {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
}

}  // namespace

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // Such a link would make the subtree own itself, and the walks up the parents would not end.
  if (parent && (parent == this || parent->IsChildOf(this))) {
    Log::Error("SetParent refused: " + gameObject()->name() + " cannot go under its own descendant");
    return;
  }
  GameObject* self = gameObject();
  // Activity and world values depend on the old parent, so they are read before the detach.
  const bool wasActive = self->activeInHierarchy();
  const Vec3 worldPos = position();
  const float worldRot = rotation();
  const Vec3 worldScale = lossyScale();

  std::unique_ptr<GameObject> owned = parent_ ? parent_->DetachChild(self) : self->scene()->DetachRoot(self);
  if (!owned) return;
  self->scene()->NoteStructureChange();
  parent_ = parent;
  if (parent) {
    parent->children_.push_back(std::move(owned));
  } else {
    self->scene()->AddRoot(std::move(owned));
  }

  // Inverts what rotation() and lossyScale() combine: world rotation 90 under a parent at 30
  // leaves 60 local, and world scale 2 under 4 leaves 0.5. An axis the parent scales to 0 cannot
  // be divided and gets 0.
  if (worldPositionStays) {
    localRotation = worldRot - (parent ? parent->rotation() : 0.0f);
    Vec3 ps = parent ? parent->lossyScale() : Vec3{1, 1, 1};
    localScale = {ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                  ps.z != 0 ? worldScale.z / ps.z : 0};
    localPosition = parent ? parent->InverseTransformPoint(worldPos) : worldPos;
  }
  if (wasActive != self->activeInHierarchy()) self->PropagateActivation();
}

// The child's own parent_ is left as it was; SetParent overwrites it after taking ownership.
std::unique_ptr<GameObject> Transform::DetachChild(GameObject* child) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() == child) {
      std::unique_ptr<GameObject> owned = std::move(*it);
      children_.erase(it);
      return owned;
    }
  }
  return nullptr;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<std::size_t>(index)]->transform();
}

int Transform::GetSiblingIndex() const {
  const auto& siblings = parent_ ? parent_->children_ : gameObject()->scene()->Roots();
  for (std::size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == gameObject()) return static_cast<int>(i);
  }
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  auto& siblings = parent_ ? parent_->children_ : gameObject()->scene()->roots_;
  const int from = GetSiblingIndex();
  const int last = static_cast<int>(siblings.size()) - 1;
  index = index < 0 ? 0 : (index > last ? last : index);
  if (from == index) return;
  gameObject()->scene()->NoteStructureChange();
  // The index means the final position, after removal: moving A to 2 in [A, B, C] first leaves [B,
  // C], then gives [B, C, A].
  std::unique_ptr<GameObject> owned = std::move(siblings[static_cast<std::size_t>(from)]);
  siblings.erase(siblings.begin() + from);
  siblings.insert(siblings.begin() + index, std::move(owned));
}

void Transform::SetAsLastSibling() {
  const auto& siblings = parent_ ? parent_->children_ : gameObject()->scene()->Roots();
  SetSiblingIndex(static_cast<int>(siblings.size()) - 1);
}

// Empty segments are skipped, so "a//b" equals "a/b", and an empty path returns this node itself.
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view segment = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (segment.empty()) continue;
    const Transform* next = nullptr;
    for (const auto& child : current->children_) {
      if (child->name() == segment) {
        next = child->transform();
        break;
      }
    }
    if (!next) return nullptr;
    current = next;
  }
  return const_cast<Transform*>(current);
}

// The walk starts at this node, so a transform counts as a child of itself.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == ancestor) return true;
  }
  return false;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  Vec3 scaled{local.x * localScale.x, local.y * localScale.y, local.z * localScale.z};
  Vec3 p = Rotate(scaled, localRotation) + localPosition;
  return parent_ ? parent_->TransformPoint(p) : p;
}

// Example without a parent or rotation: position 10 and scale 2 turn world x 14 into (14 - 10) / 2
// = 2. An axis with scale 0 has no inverse and yields 0.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  p = Rotate(p - localPosition, -localRotation);
  return {localScale.x != 0 ? p.x / localScale.x : 0, localScale.y != 0 ? p.y / localScale.y : 0,
          localScale.z != 0 ? p.z / localScale.z : 0};
}

Vec3 Transform::position() const {
  // localPosition is already in the parent's space, so this node's own rotation and scale play no
  // part.
  return parent_ ? parent_->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(Vec3 world) {
  localPosition = parent_ ? parent_->InverseTransformPoint(world) : world;
}

float Transform::rotation() const {
  return localRotation + (parent_ ? parent_->rotation() : 0.0f);
}

// A plain product per axis up the parents; rotations are not taken into account.
Vec3 Transform::lossyScale() const {
  Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
  return {localScale.x * ps.x, localScale.y * ps.y, localScale.z * ps.z};
}

}  // namespace engine
