/*
 * Builds scene nodes and drives the activation hooks of their components. Create makes the
 * Transform component 0, then gives the object to its parent's child list or to the scene. Later
 * components pass through Attach, which registers them and calls DeliverActivation; SetActive
 * reaches that same function through PropagateActivation. Hooks may destroy or change objects, so
 * handles and flags are checked again after they run.
 */
#include "engine/core/GameObject.h"

#include <stdexcept>

#include "engine/core/Scene.h"

namespace engine {

GameObject* GameObject::Create(std::string name, Transform* parent) {
  // A child joins its parent's scene, even when another scene is the active one.
  Scene* scene = parent ? parent->gameObject()->scene() : Scene::Active();
  if (!scene) throw std::logic_error("GameObject::Create without a scene");
  std::unique_ptr<GameObject> owned(new GameObject(std::move(name), scene));
  GameObject* raw = owned.get();
  auto transform = std::unique_ptr<Transform>(new Transform());
  raw->transform_ = transform.get();
  transform->gameObject_ = raw;
  // Set by hand because the Transform bypasses Attach, and PropagateActivation starts at index 1.
  transform->awoken_ = true;
  raw->components_.push_back(std::move(transform));
  if (parent) {
    scene->NoteStructureChange();
    raw->transform_->parent_ = parent;
    parent->children_.push_back(std::move(owned));
  } else {
    scene->AddRoot(std::move(owned));
  }
  return raw;
}

GameObject::GameObject(std::string name, Scene* scene) : name_(std::move(name)), scene_(scene) {}

GameObject::~GameObject() {
  // Children first, then the components; the scene must not keep pointers to any of them.
  if (transform_) transform_->children_.clear();
  for (auto& c : components_) {
    if (scene_) scene_->Unregister(c.get());
  }
  // Cleared first, since the Transform it points to is owned by components_ and dies with them.
  transform_ = nullptr;
  components_.clear();
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o;) {
    if (!o->activeSelf_) return false;
    const Transform* p = o->transform_->parent();
    o = p ? p->gameObject() : nullptr;
  }
  return true;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  // Switching an object on under an inactive parent changes activeSelf_ but not its effective
  // state, so no hook runs.
  const bool was = activeInHierarchy();
  activeSelf_ = active;
  scene_->NoteStructureChange();
  if (was != activeInHierarchy()) PropagateActivation();
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  if (raw) Attach(std::move(component));
  return raw;
}

// The component must not be null. It is owned and linked before DeliverActivation, so its Awake
// can already use GetComponent.
void GameObject::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->gameObject_ = this;
  components_.push_back(std::move(component));
  scene_->NoteStructureChange();
  scene_->Register(c);
  DeliverActivation(c);
}

bool GameObject::InDestruction() const {
  for (const GameObject* o = this; o;) {
    if (o->destroying_) return true;
    const Transform* p = o->transform_->parent();
    o = p ? p->gameObject() : nullptr;
  }
  return false;
}

void GameObject::DeliverActivation(Component* c) {
  // Added by a destroy hook to an object on its way out: it would wake up and never get OnDestroy.
  if (!activeInHierarchy() || c->destroyQueued_ || InDestruction()) return;
  // Only a first Awake waits for the deferral; a component already awake is enabled at once.
  if (!c->awoken_ && scene_->AwakeDeferred()) {
    scene_->pendingAwake_.push_back(c->GetId());
    return;
  }
  // Awake may destroy its own component; c must not be touched once this handle reads null.
  Ref<Component> alive(c);
  if (!c->awoken_) {
    c->awoken_ = true;
    c->Awake();
    if (!alive) return;
  }
  // Asked again because Awake may have disabled the component or its object. enableCalled_ is set
  // before the hook, so a nested activation cannot call OnEnable twice.
  if (c->enabled_ && !c->enableCalled_ && !c->destroyQueued_ && activeInHierarchy()) {
    c->enableCalled_ = true;
    if (!c->started_) scene_->startsPending_ = true;
    ++scene_->activityVersion_;
    c->OnEnable();
  }
}

void GameObject::PropagateActivation() {
  const bool active = activeInHierarchy();
  // Hooks may add or remove components, so the loop walks a copy made of handles.
  std::vector<Ref<Component>> comps;
  for (std::size_t i = 1; i < components_.size(); ++i) comps.emplace_back(components_[i].get());
  for (auto& ref : comps) {
    Component* c = ref.Get();
    if (!c) continue;
    if (active) {
      DeliverActivation(c);
    } else if (c->enableCalled_) {
      c->enableCalled_ = false;
      c->OnDisable();
    }
  }
  std::vector<Ref<GameObject>> kids;
  for (auto& child : transform_->children_) kids.emplace_back(child.get());
  for (auto& ref : kids) {
    GameObject* child = ref.Get();
    // Skips a child that an earlier hook destroyed, switched off or moved to another parent.
    if (child && child->activeSelf_ && child->transform_->parent_ == transform_) child->PropagateActivation();
  }
}

}  // namespace engine
