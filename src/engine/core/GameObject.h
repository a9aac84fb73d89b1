#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentCast.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

// A named node of the scene: an active flag, a layer, a Transform (always its first component)
// and an ordered list of components it owns.
class GameObject final : public Object {
 public:
  // Creates an object under `parent`, or as a root of the active scene. The new object is owned by
  // its parent (or the scene); the pointer observes it.
  static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);

  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  int layer = 0;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  Transform* transform() { return transform_; }
  const Transform* transform() const { return transform_; }
  Scene* scene() const { return scene_; }

  template <typename T, typename... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    Attach(std::move(owned));
    return raw;
  }
  // Adds a component built elsewhere (e.g. by the template registry).
  Component* AddComponent(std::unique_ptr<Component> component);

  template <typename T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* t = ComponentCast<T>(c.get()); t && !c->destroyQueued_) return t;
    }
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
      if (auto* t = ComponentCast<T>(c.get()); t && !c->destroyQueued_) out.push_back(t);
    }
    return out;
  }
  // Depth first, this object first. Inactive objects are skipped unless includeInactive.
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // Kept alive when another scene is loaded (only meaningful on a root).
  bool dontDestroyOnLoad = false;
  bool IsDestroyQueued() const { return destroyQueued_; }

 private:
  friend class Transform;
  friend class Scene;
  friend class Component;

  GameObject(std::string name, Scene* scene);
  void Attach(std::unique_ptr<Component> component);
  // Delivers Awake/OnEnable or OnDisable down the tree after the hierarchy's activity changed.
  void PropagateActivation();
  void DeliverActivation(Component* c);
  // This object or one of its parents is running its destroy hooks.
  bool InDestruction() const;

  std::string name_;
  bool activeSelf_ = true;
  bool destroyQueued_ = false;
  bool destroying_ = false;
  Scene* scene_ = nullptr;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
};

template <typename T>
T* Component::GetComponent() const {
  return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (int i = 0; i < transform_->childCount(); ++i) {
    GameObject* child = transform_->GetChild(i)->gameObject();
    if (!includeInactive && !child->activeSelf()) continue;
    if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy()) return out;
  auto own = GetComponents<T>();
  out.insert(out.end(), own.begin(), own.end());
  for (int i = 0; i < transform_->childCount(); ++i) {
    GameObject* child = transform_->GetChild(i)->gameObject();
    if (!includeInactive && !child->activeSelf()) continue;
    auto sub = child->GetComponentsInChildren<T>(includeInactive);
    out.insert(out.end(), sub.begin(), sub.end());
  }
  return out;
}

template <typename T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = transform_; t; t = t->parent()) {
    if (T* c = t->gameObject()->GetComponent<T>()) return c;
  }
  return nullptr;
}

}  // namespace engine
