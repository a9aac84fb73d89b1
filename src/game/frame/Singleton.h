#pragma once

#include <memory>

#include "engine/core/RunReset.h"
#include "game/frame/ISingleton.h"

// A plain manager with one instance per run, created on first use of Instance().
// The instance is dropped when the run ends, so the next run starts from a new one.
template <typename T>
class Singleton : public ISingleton {
 public:
  static T& Instance() {
    if (!_instance) {
      _instance.reset(new T());
      engine::RunReset::Register([] { _instance.reset(); });
    }
    return *_instance;
  }
  static bool HasInstance() { return _instance != nullptr; }

 protected:
  Singleton() = default;

 private:
  static inline std::unique_ptr<T> _instance;
};
