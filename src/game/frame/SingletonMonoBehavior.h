#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "game/frame/ClassName.h"

// A scene component with one instance: found in the scene on first use of Instance(), or created on
// a new scene object named after the class. A second one removes itself and its scene object.
template <typename T>
class SingletonMonoBehavior : public engine::Component {
 public:
  // Null only when no scene exists (between runs).
  static T* Instance() {
    if (T* existing = _Instance.Get()) return existing;
    engine::Scene* scene = engine::Scene::Active();
    if (!scene) return nullptr;
    T* found = scene->template FindObjectOfType<T>();
    if (!found) {
      engine::GameObject* host = engine::GameObject::Create(ClassName<T>());
      found = host->AddComponent<T>();
    }
    _Instance = found;
    return found;
  }
  static bool HasInstance() { return static_cast<bool>(_Instance); }

  // Classes that add creation work call this first and stop when it returns false.
  void Awake() override { AwakeAsSingleton(); }

 protected:
  // Returns false when this component was a duplicate and is being removed.
  bool AwakeAsSingleton() {
    if (Instance() != static_cast<T*>(this)) {
      engine::Log::Warning("has instance destory " + ClassName<T>());
      engine::Destroy(gameObject());
      return false;
    }
    return true;
  }

 private:
  static inline engine::Ref<T> _Instance;
};
