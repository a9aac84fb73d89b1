#pragma once

#include <string>

#include "engine/core/Math.h"

class GameHost;
namespace engine {
class EventSystem;
class GameObject;
}  // namespace engine

// A finger on the interface for play scripts: presses, moves and releases go through the event
// system at reference-pixel positions, with frames between them as a real touch has, so whatever
// lies on top at that point is what receives them.
class ScriptPointer {
 public:
  // Frames a drag's movement is spread over.
  static constexpr int kDragSteps = 6;

  explicit ScriptPointer(GameHost& host) : host_(host) {}

  // Each returns an empty text when the control received the gesture, else why it did not. A
  // control covered by something that takes the press still gets the gesture delivered to what is
  // on top, as a finger's would be, and the answer says so.
  std::string Tap(const std::string& target);
  std::string Drag(const std::string& target, engine::Vec2 delta);

 private:
  struct Aim {
    engine::GameObject* control = nullptr;
    engine::Vec2 at{};
    std::string error;
  };
  Aim AimAt(const std::string& target, engine::EventSystem& events);
  // Empty when a press at `at` reaches `control`; else what takes it instead.
  static std::string Blocker(engine::EventSystem& events, engine::GameObject& control, engine::Vec2 at);
  engine::EventSystem& Events();

  GameHost& host_;
};
