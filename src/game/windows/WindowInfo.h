#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/windows/WindowType.h"

// Per-template settings of a window. Every value comes from the window's template; these defaults
// are what a template that leaves a field out gets.
class WindowInfo : public engine::Component {
 public:
  WindowType windowType = WindowType::Normal;
  OpenAnimType animType = OpenAnimType::None;
  OpenAnimType closeAnimType = OpenAnimType::None;
  // Seconds, for opening and closing alike.
  float animTime = 0.3f;
  // A full-area close button behind the window's content.
  bool closeOnEmpty = false;
  // A dimming mask right behind the window while it is open.
  bool mask = false;
  // Off-screen local position the Position animation starts from (and closes to).
  engine::Vec3 defaultPos{};
  engine::Vec3 openPos{};
  // Negative: a permanent screen; 0: an ordinary pop-up.
  int group = 0;
};
