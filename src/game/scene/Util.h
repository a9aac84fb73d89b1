#pragma once

#include "engine/core/GameObject.h"

// Small scene helpers the screens and managers share.
class Util {
 public:
  // The component of type T on `object`, added when it has none.
  template <typename T>
  static T* AddMissingComponent(engine::GameObject* object) {
    if (!object) return nullptr;
    if (T* existing = object->GetComponent<T>()) return existing;
    return object->AddComponent<T>();
  }
};
