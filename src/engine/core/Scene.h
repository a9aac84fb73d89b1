#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentCast.h"
#include "engine/core/GameObject.h"
#include "engine/core/RoutineScheduler.h"

namespace engine {

// The loaded scene: owns its root objects, keeps every component in creation order for the frame
// phases, hosts the routines and flushes destruction at the end of a frame.
class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The scene new objects go into. Set while a scene exists.
  static Scene* Active() { return active_; }

  const std::vector<std::unique_ptr<GameObject>>& Roots() const { return roots_; }
  GameObject* FindRoot(std::string_view name) const;
  // Follows "root/child/..." from a root object.
  Transform* FindPath(std::string_view path) const;

  // First component of type T in creation order (inactive objects included), or nullptr.
  template <typename T>
  T* FindObjectOfType() const {
    for (Component* c : components_) {
      if (!c || c->destroyQueued_) continue;
      if (auto* t = ComponentCast<T>(c)) return t;
    }
    return nullptr;
  }
  template <typename T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> out;
    for (Component* c : components_) {
      if (!c || c->destroyQueued_) continue;
      if (auto* t = ComponentCast<T>(c)) out.push_back(t);
    }
    return out;
  }

  // Deferred destruction: the object (or component) is gone at the end of the frame.
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  // Immediate destruction, for tests, pools and shutdown. Never call on an object whose hook is running.
  void DestroyImmediate(GameObject* object);
  void DestroyImmediate(Component* component);
  void FlushDestroyed();
  // Destroys every root object not marked dontDestroyOnLoad.
  void UnloadNonPersistent();
  void DestroyAll();

  // Frame phases, driven by Application.
  void StartPhase();
  void UpdatePhase();
  void LateUpdatePhase();
  void BroadcastFocus(bool hasFocus);
  void BroadcastPause(bool paused);
  void BroadcastQuit();

  RoutineScheduler& Routines() { return routines_; }

  // Grows whenever the shape of the hierarchy changes: an object or component added or removed or
  // queued for destruction, a parent or a sibling order changed, an object activated or
  // deactivated, a component enabled or disabled. What depends only on that shape (which nodes
  // carry a layout, the canvas above a node, the groups above a control) is worked out once per
  // version instead of every frame. Never 0, so 0 can stand for "not worked out yet".
  std::uint64_t StructureVersion() const { return structureVersion_; }
  void NoteStructureChange() { ++structureVersion_; }

  // While a deferral is open, added components wait for their Awake until the outermost deferral
  // closes (a template's tree is complete before any of its hooks runs).
  class AwakeDeferral {
   public:
    explicit AwakeDeferral(Scene& scene);
    ~AwakeDeferral();
    AwakeDeferral(const AwakeDeferral&) = delete;
    AwakeDeferral& operator=(const AwakeDeferral&) = delete;

   private:
    Scene& scene_;
  };
  bool AwakeDeferred() const { return awakeDeferral_ > 0; }

 private:
  friend class GameObject;
  friend class Transform;
  friend class Component;

  void AddRoot(std::unique_ptr<GameObject> object);
  std::unique_ptr<GameObject> DetachRoot(GameObject* object);
  void Register(Component* c);
  void Unregister(Component* c);
  void DeliverDestroyHooks(GameObject* object);
  void DeliverDestroyHooks(Component* c);
  void FreeObject(GameObject* object);
  void DeliverPendingAwakes();
  template <typename F>
  void ForEachLive(F&& f);
  // The components that may have a hook of their own, in creation order, and the positions of
  // those that were due for it (started and enabled) when `due` was last worked out.
  struct HookList {
    std::vector<Component*> all;
    std::vector<std::size_t> due;
    std::uint64_t dueVersion = 0;  // the activity version `due` was made at; 0: make it again
    bool needsCompact = false;
  };
  // Calls the hook on each live, started, enabled component of the list, in creation order, and
  // drops from it the ones whose class turned out to have no such hook.
  // `hook` calls the hook on a component: a plain virtual call, made in line.
  template <unsigned ownHookBit, typename Hook>
  void RunHook(HookList& list, Hook hook);
  template <unsigned ownHookBit, typename Hook>
  void CallHookAt(HookList& list, std::size_t i, Hook hook);
  void Compact(std::vector<Component*>& list, std::size_t Component::*slot);

  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<Component*> components_;
  HookList updaters_;
  HookList lateUpdaters_;
  // Grows whenever a component becomes due for Update (enabled, or started): a frame's walk can
  // visit only the components that were due, as long as this stays the same.
  std::uint64_t activityVersion_ = 1;
  // Some component became enabled before its Start: the next Start phase has work to do.
  bool startsPending_ = false;
  std::uint64_t structureVersion_ = 1;
  std::vector<ObjectId> pendingDestroy_;
  std::vector<ObjectId> pendingAwake_;
  RoutineScheduler routines_;
  int awakeDeferral_ = 0;
  int walking_ = 0;
  bool needsCompact_ = false;
  Scene* previousActive_ = nullptr;
  static inline Scene* active_ = nullptr;
};

// Shorthands on the active scene.
void Destroy(GameObject* object);
void Destroy(Component* component);
void DestroyImmediate(GameObject* object);
void DestroyImmediate(Component* component);

}  // namespace engine
