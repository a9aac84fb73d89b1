#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace engine {

// The vibration patterns the game asks for: short selection and outcome cues and impacts of five
// strengths.
enum class HapticType {
  Selection,
  Success,
  Warning,
  Failure,
  LightImpact,
  MediumImpact,
  HeavyImpact,
  RigidImpact,
  SoftImpact,
};

// Plays haptic patterns. A desktop has no haptic engine: every pattern is logged and recorded for
// the run (tests and scripts read the record), and a game controller that can rumble, when the
// window found one, rumbles.
class Haptics {
 public:
  static void Play(HapticType type);
  // The patterns played in this run, oldest first.
  static const std::vector<HapticType>& Played();
  static void ClearRecord();
  static std::string_view Name(HapticType type);

  // Installed by the window platform while a controller is connected; cleared with nullptr.
  static void SetRumble(std::function<void(HapticType)> rumble);
};

}  // namespace engine
