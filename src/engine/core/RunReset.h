#pragma once

#include <functional>

namespace engine {

// State that must not outlive one run of the game (singleton instances, static tables) registers
// how it is cleared. Application calls ResetAll after the scene of a run is destroyed, so a new
// run in the same process starts exactly as a fresh program would.
class RunReset {
 public:
  static void Register(std::function<void()> reset);
  // Runs every registered reset, newest first, and forgets them.
  static void ResetAll();
};

}  // namespace engine
