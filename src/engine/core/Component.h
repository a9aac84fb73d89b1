#pragma once

#include <cstddef>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;

// Behaviour attached to a game object. Every hook has an empty default:
// Awake when the component first exists on an active object (after a whole template tree is built),
// OnEnable/OnDisable as it becomes active and enabled or stops being so, Start before its first
// Update, Update and LateUpdate each frame, OnDestroy before it is freed, and the application's
// focus, pause and quit notifications.
class Component : public Object {
 public:
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Asked by many controls every frame: kept inline.
  bool isActiveAndEnabled() const { return enableCalled_ && !destroyQueued_; }

  template <typename T>
  T* GetComponent() const;

  // A small dense number for this component's class (its most derived type), the same for every
  // instance of the class in the process; ComponentCast keys its answers on it.
  std::size_t ClassIndex() const { return classIndex_ != kNoClassIndex ? classIndex_ : ResolveClassIndex(); }

  // Starts a routine hosted by this component; it ends at the latest when the component is destroyed.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopRoutine(const std::string& name);
  void StopAllRoutines();

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationFocus(bool /*hasFocus*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class Scene;

  // Override these as usual (at any access). Their defaults are private so that nothing can call
  // them explicitly: reaching one means the class has no hook of its own, and the scene stops
  // calling it for this component (most components have neither).
  virtual void Update() { ownHooks_ &= ~kHasUpdate; }
  virtual void LateUpdate() { ownHooks_ &= ~kHasLateUpdate; }

  std::size_t ResolveClassIndex() const;

  static constexpr unsigned kHasUpdate = 1;
  static constexpr unsigned kHasLateUpdate = 2;
  unsigned ownHooks_ = kHasUpdate | kHasLateUpdate;  // until a default hook was reached
  std::size_t updateSlot_ = 0;                       // position in the scene's Update list
  std::size_t lateUpdateSlot_ = 0;                   // position in the scene's LateUpdate list

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enableCalled_ = false;  // OnEnable delivered and not yet matched by OnDisable
  bool started_ = false;
  bool destroyQueued_ = false;
  bool destroyed_ = false;      // OnDestroy delivered
  std::size_t sceneIndex_ = 0;  // position in the scene's creation-order list
  // Worked out on first use, when the object is complete (in a constructor it would name the base).
  mutable std::size_t classIndex_ = kNoClassIndex;
  static constexpr std::size_t kNoClassIndex = static_cast<std::size_t>(-1);
};

}  // namespace engine
