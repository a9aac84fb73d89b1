/*
 * Takes a scene's objects and components from registration through the frame phases to
 * destruction. Deferred destruction flags the target and queues its id; FlushDestroyed later
 * resolves each id and passes it to DestroyImmediate, which runs the hooks before it frees
 * anything. Unregister only empties list slots, and compaction waits until walking_ is back to
 * zero, so positions hold still during a walk. Update and LateUpdate each cache the positions that
 * are due and rebuild that cache when activityVersion_ has moved.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

Scene::Scene() : previousActive_(active_) {
  active_ = this;
}

// Objects go first, while the scheduler still exists and this scene can still be the active one,
// because their hooks may use both.
Scene::~Scene() {
  DestroyAll();
  routines_.StopAll();
  if (active_ == this) active_ = previousActive_;
}

GameObject* Scene::FindRoot(std::string_view name) const {
  for (const auto& root : roots_) {
    if (root->name() == name && !root->destroyQueued_) return root.get();
  }
  return nullptr;
}

// Without a slash, substr(0, npos) is the whole path, so "A" names a root. "A/B/C" looks up root A
// and hands "B/C" to Transform::Find.
Transform* Scene::FindPath(std::string_view path) const {
  std::size_t slash = path.find('/');
  GameObject* root = FindRoot(path.substr(0, slash));
  if (!root) return nullptr;
  return slash == std::string_view::npos ? root->transform()
                                         : root->transform()->Find(path.substr(slash + 1));
}

void Scene::AddRoot(std::unique_ptr<GameObject> object) {
  NoteStructureChange();
  object->transform_->parent_ = nullptr;
  roots_.push_back(std::move(object));
}

std::unique_ptr<GameObject> Scene::DetachRoot(GameObject* object) {
  NoteStructureChange();
  for (auto it = roots_.begin(); it != roots_.end(); ++it) {
    if (it->get() == object) {
      std::unique_ptr<GameObject> owned = std::move(*it);
      roots_.erase(it);
      return owned;
    }
  }
  return nullptr;
}

// The component stores its position in each of the three lists, so Unregister needs no search. It
// enters both hook lists whatever its class; CallHookAt sorts that out after the first call.
void Scene::Register(Component* c) {
  c->sceneIndex_ = components_.size();
  components_.push_back(c);
  c->updateSlot_ = updaters_.all.size();
  updaters_.all.push_back(c);
  c->lateUpdateSlot_ = lateUpdaters_.all.size();
  lateUpdaters_.all.push_back(c);
}

// Each slot must still hold this very component before it is cleared: CallHookAt may have dropped
// it from a hook list already, and after a compaction its old position can belong to another
// component.
void Scene::Unregister(Component* c) {
  if (c->sceneIndex_ < components_.size() && components_[c->sceneIndex_] == c) {
    components_[c->sceneIndex_] = nullptr;
    needsCompact_ = true;
  }
  if (c->updateSlot_ < updaters_.all.size() && updaters_.all[c->updateSlot_] == c) {
    updaters_.all[c->updateSlot_] = nullptr;
    updaters_.needsCompact = true;
  }
  if (c->lateUpdateSlot_ < lateUpdaters_.all.size() && lateUpdaters_.all[c->lateUpdateSlot_] == c) {
    lateUpdaters_.all[c->lateUpdateSlot_] = nullptr;
    lateUpdaters_.needsCompact = true;
  }
}

// Order is kept but positions shift, so each survivor's stored slot is rewritten: [A, null, B]
// becomes [A, B], and B's slot goes from 2 to 1.
void Scene::Compact(std::vector<Component*>& list, std::size_t Component::*slot) {
  std::erase(list, nullptr);
  for (std::size_t i = 0; i < list.size(); ++i) list[i]->*slot = i;
}

void Scene::Destroy(GameObject* object) {
  if (!object || object->destroyQueued_) return;
  object->destroyQueued_ = true;
  NoteStructureChange();
  // An id is queued rather than a pointer, since DestroyImmediate may free the object before the
  // flush.
  pendingDestroy_.push_back(object->GetId());
}

void Scene::Destroy(Component* component) {
  if (!component) return;
  // A Transform cannot be removed alone, so destroying it means destroying its whole object.
  if (dynamic_cast<Transform*>(component)) {
    Destroy(component->gameObject());
    return;
  }
  if (component->destroyQueued_) return;
  component->destroyQueued_ = true;
  NoteStructureChange();
  pendingDestroy_.push_back(component->GetId());
}

// Both state flags change before their hook runs, so a nested call cannot deliver the same hook
// twice. Routines stop last, which also ends those started on this component by its own OnDisable
// or OnDestroy.
void Scene::DeliverDestroyHooks(Component* c) {
  c->destroyQueued_ = true;
  NoteStructureChange();
  if (c->enableCalled_) {
    c->enableCalled_ = false;
    c->OnDisable();
  }
  if (c->awoken_ && !c->destroyed_) {
    c->destroyed_ = true;
    c->OnDestroy();
  }
  routines_.StopAllOf(c->GetId());
}

void Scene::DeliverDestroyHooks(GameObject* object) {
  object->destroyQueued_ = true;
  object->destroying_ = true;
  NoteStructureChange();
  // Hooks may free or add components and children, so both loops use references gathered
  // beforehand and check each again. The object's own components are told before its children.
  std::vector<Ref<Component>> comps;
  for (std::size_t i = 1; i < object->components_.size(); ++i)
    comps.emplace_back(object->components_[i].get());
  for (auto& ref : comps) {
    if (Component* c = ref.Get()) DeliverDestroyHooks(c);
  }
  std::vector<Ref<GameObject>> kids;
  for (auto& child : object->transform_->children_) kids.emplace_back(child.get());
  for (auto& ref : kids) {
    if (GameObject* child = ref.Get(); child && !child->destroying_) DeliverDestroyHooks(child);
  }
}

void Scene::FreeObject(GameObject* object) {
  NoteStructureChange();
  Transform* parent = object->transform_->parent_;
  std::unique_ptr<GameObject> owned = parent ? parent->DetachChild(object) : DetachRoot(object);
  owned.reset();
}

void Scene::DestroyImmediate(GameObject* object) {
  if (!object || object->destroying_) return;
  // A hook may have led to the object being freed already, for instance along with its parent; the
  // reference tells whether the pointer can still be used.
  Ref<GameObject> alive(object);
  DeliverDestroyHooks(object);
  if (alive) FreeObject(object);
}

void Scene::DestroyImmediate(Component* component) {
  if (!component) return;
  if (dynamic_cast<Transform*>(component)) {
    DestroyImmediate(component->gameObject());
    return;
  }
  Ref<Component> alive(component);
  DeliverDestroyHooks(component);
  if (!alive) return;
  GameObject* owner = component->gameObject_;
  // Must come before the erase below: it reads the slots stored in the component, whose life the
  // erase can end.
  Unregister(component);
  auto& list = owner->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == component; });
  if (it != list.end()) list.erase(it);
  NoteStructureChange();
}

void Scene::FlushDestroyed() {
  // Hooks run here may queue more destruction; keep going until nothing is left.
  for (int round = 0; !pendingDestroy_.empty() && round < 64; ++round) {
    // Swapping leaves the queue empty, so ids queued by hooks form the next round instead of
    // growing the vector being iterated. Whatever is left after 64 rounds waits for the next call.
    std::vector<ObjectId> batch;
    batch.swap(pendingDestroy_);
    for (ObjectId id : batch) {
      Object* o = Object::Resolve(id);
      if (auto* go = dynamic_cast<GameObject*>(o)) {
        DestroyImmediate(go);
      } else if (auto* c = dynamic_cast<Component*>(o)) {
        DestroyImmediate(c);
      }
    }
  }
  // During a walk the positions in use must not shift. The compact flags stay set, so a later
  // flush does the work.
  if (walking_ != 0) return;
  if (needsCompact_) {
    Compact(components_, &Component::sceneIndex_);
    needsCompact_ = false;
  }
  if (updaters_.needsCompact) {
    Compact(updaters_.all, &Component::updateSlot_);
    updaters_.needsCompact = false;
    updaters_.dueVersion = 0;  // its positions moved
  }
  if (lateUpdaters_.needsCompact) {
    Compact(lateUpdaters_.all, &Component::lateUpdateSlot_);
    lateUpdaters_.needsCompact = false;
    lateUpdaters_.dueVersion = 0;
  }
}

void Scene::UnloadNonPersistent() {
  // Gathered first, because destroying a root erases it from roots_. A reference also goes null if
  // an earlier root's hooks destroyed a later one.
  std::vector<Ref<GameObject>> doomed;
  for (auto& root : roots_) {
    if (!root->dontDestroyOnLoad) doomed.emplace_back(root.get());
  }
  for (auto& ref : doomed) DestroyImmediate(ref.Get());
  FlushDestroyed();
}

void Scene::DestroyAll() {
  // Hooks may create objects while the scene goes (a manager touched in OnDestroy): bounded retries.
  for (int round = 0; !roots_.empty() && round < 16; ++round) {
    std::vector<Ref<GameObject>> doomed;
    for (auto& root : roots_) doomed.emplace_back(root.get());
    for (auto& ref : doomed) DestroyImmediate(ref.Get());
    // Queued ids can be dropped: the next round gathers every root still present, queued or not.
    pendingDestroy_.clear();
  }
  if (!roots_.empty()) {
    Log::Warning(
        "scene teardown: objects were still being created during shutdown; freeing them without hooks");
    roots_.clear();
    NoteStructureChange();
  }
  FlushDestroyed();
}

// The count is taken up front, so components registered by a callback are left out of this walk.
// walking_ is a depth, which lets walks nest.
template <typename F>
void Scene::ForEachLive(F&& f) {
  ++walking_;
  const std::size_t n = components_.size();
  for (std::size_t i = 0; i < n && i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c && !c->destroyQueued_) f(c);
  }
  --walking_;
}

void Scene::StartPhase() {
  // Only an enabling makes a component due for Start; a frame without one has nothing to walk.
  // One enabled during this walk, behind it, sets the flag again for the next frame.
  if (!startsPending_) return;
  startsPending_ = false;
  ForEachLive([this](Component* c) {
    if (!c->started_ && c->enableCalled_) {
      c->started_ = true;
      // The component has just become due for Update, so the cached due lists must be rebuilt
      // before their next use.
      ++activityVersion_;
      c->Start();
    }
  });
}

template <unsigned ownHookBit, typename Hook>
void Scene::CallHookAt(HookList& list, std::size_t i, Hook hook) {
  Component* c = list.all[i];
  // Queuing a destruction does not move activityVersion_, so a position from the due list may be
  // out of date by now; all conditions are tested again.
  if (!c || c->destroyQueued_ || !c->started_ || !c->enableCalled_) return;
  hook(*c);
  // Still in its slot means still alive (a destroyed component's slot is cleared).
  if (list.all[i] == c && !(c->ownHooks_ & ownHookBit)) {
    list.all[i] = nullptr;
    list.needsCompact = true;
  }
}

// Example: all is [A, B, C, D] and due is {0, 2}. If A's hook makes D due, the version moves and
// the first loop stops with next at 1. The second loop then tries 1 to 3: B is filtered out by
// CallHookAt, C and D are called. dueVersion keeps the older number, so the next run rebuilds the
// list.
template <unsigned ownHookBit, typename Hook>
void Scene::RunHook(HookList& list, Hook hook) {
  if (list.dueVersion != activityVersion_) {
    list.due.clear();
    for (std::size_t i = 0; i < list.all.size(); ++i) {
      const Component* c = list.all[i];
      if (c && !c->destroyQueued_ && c->started_ && c->enableCalled_) list.due.push_back(i);
    }
    list.dueVersion = activityVersion_;
  }
  ++walking_;
  // Components added by a hook wait for the next frame, as in the creation-order walk.
  const std::size_t n = list.all.size();
  const std::uint64_t version = activityVersion_;
  std::size_t next = 0;  // the first position not visited yet
  // Only a hook can move the version: it is checked after each call rather than before each visit.
  for (std::size_t k = 0; k < list.due.size(); ++k) {
    const std::size_t i = list.due[k];
    next = i + 1;
    CallHookAt<ownHookBit>(list, i, hook);
    if (activityVersion_ != version) break;
  }
  // A hook made another component due: from here on walk every position, which finds it if it
  // comes later in creation order (one that comes earlier waits for the next frame either way).
  if (activityVersion_ != version) {
    for (std::size_t i = next; i < n && i < list.all.size(); ++i) CallHookAt<ownHookBit>(list, i, hook);
  }
  --walking_;
}

void Scene::UpdatePhase() {
  RunHook<Component::kHasUpdate>(updaters_, [](Component& c) { c.Update(); });
}

void Scene::LateUpdatePhase() {
  RunHook<Component::kHasLateUpdate>(lateUpdaters_, [](Component& c) { c.LateUpdate(); });
}

// The broadcasts ask only for enableCalled_, not started_, so a component still waiting for its
// Start is told too.
void Scene::BroadcastFocus(bool hasFocus) {
  ForEachLive([&](Component* c) {
    if (c->enableCalled_) c->OnApplicationFocus(hasFocus);
  });
}

void Scene::BroadcastPause(bool paused) {
  ForEachLive([&](Component* c) {
    if (c->enableCalled_) c->OnApplicationPause(paused);
  });
}

void Scene::BroadcastQuit() {
  ForEachLive([](Component* c) {
    if (c->enableCalled_) c->OnApplicationQuit();
  });
}

// The queue is swapped out first because an Awake may open another deferral and queue more ids.
// Ids that no longer resolve to a component are skipped.
void Scene::DeliverPendingAwakes() {
  std::vector<ObjectId> pending;
  pending.swap(pendingAwake_);
  for (ObjectId id : pending) {
    if (auto* c = dynamic_cast<Component*>(Object::Resolve(id)); c && c->gameObject_) {
      c->gameObject_->DeliverActivation(c);
    }
  }
}

Scene::AwakeDeferral::AwakeDeferral(Scene& scene) : scene_(scene) {
  ++scene_.awakeDeferral_;
}

Scene::AwakeDeferral::~AwakeDeferral() {
  // With two nested deferrals the inner one takes the count from 2 to 1 and delivers nothing; the
  // outer one reaches 0 and delivers.
  if (--scene_.awakeDeferral_ == 0) scene_.DeliverPendingAwakes();
}

// Goes to the scene the object belongs to, which need not be the active one. An object without a
// scene is left alone.
void Destroy(GameObject* object) {
  if (object && object->scene()) object->scene()->Destroy(object);
}

void Destroy(Component* component) {
  if (component && component->gameObject() && component->gameObject()->scene()) {
    component->gameObject()->scene()->Destroy(component);
  }
}

void DestroyImmediate(GameObject* object) {
  if (object && object->scene()) object->scene()->DestroyImmediate(object);
}

void DestroyImmediate(Component* component) {
  if (component && component->gameObject() && component->gameObject()->scene()) {
    component->gameObject()->scene()->DestroyImmediate(component);
  }
}

}  // namespace engine
