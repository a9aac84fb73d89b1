#pragma once

#include "engine/core/Object.h"
#include "engine/res/ComponentRegistry.h"
#include "game/frame/ClassName.h"
#include "game/windows/BaseWindow.h"
#include "game/windows/WindowMgr.h"

// Base of every screen class T (class MainWindow : public BaseWindowWrapper<MainWindow>).
// Instance() loads the window hidden on first use, without opening it; null when it cannot be loaded.
template <typename T>
class BaseWindowWrapper : public BaseWindow {
 public:
  static T* Instance() {
    if (T* window = instance_.Get()) return window;
    instance_ = dynamic_cast<T*>(WindowMgr::Instance().GetWindow(ClassName<T>()));
    return instance_.Get();
  }

  // Lets a template name this window class: the component type "T" (its class name) makes a T.
  static void RegisterWindowType() { engine::ComponentRegistry::Register<T>(ClassName<T>()); }

 private:
  static inline engine::Ref<T> instance_;
};
