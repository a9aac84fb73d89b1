/*
 * Records and logs each haptic pattern, then hands it to a rumble hook if one is installed. The
 * record and the hook share one state but not one lifetime: the run reset empties the record and
 * leaves the hook in place.
 */
#include "engine/platform/Haptics.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/RunReset.h"

namespace engine {
namespace {

struct HapticsState {
  std::vector<HapticType> played;
  std::function<void(HapticType)> rumble;
  bool resetRegistered = false;
};

HapticsState& State() {
  static HapticsState state;
  return state;
}

// The record belongs to one run; the rumble hook to the window, which outlives runs.
void RegisterReset() {
  HapticsState& s = State();
  if (s.resetRegistered) return;
  s.resetRegistered = true;
  RunReset::Register([] {
    State().played.clear();
    // Lets the first Play of the next run register its reset again.
    State().resetRegistered = false;
  });
}

}  // namespace

void Haptics::Play(HapticType type) {
  RegisterReset();
  HapticsState& s = State();
  s.played.push_back(type);
  Log::Info("haptic " + std::string(Name(type)));
  if (s.rumble) s.rumble(type);
}

const std::vector<HapticType>& Haptics::Played() {
  return State().played;
}

void Haptics::ClearRecord() {
  State().played.clear();
}

void Haptics::SetRumble(std::function<void(HapticType)> rumble) {
  // A nullptr arrives here as an empty function, which Play tests for before calling.
  State().rumble = std::move(rumble);
}

std::string_view Haptics::Name(HapticType type) {
  switch (type) {
    case HapticType::Selection:
      return "Selection";
    case HapticType::Success:
      return "Success";
    case HapticType::Warning:
      return "Warning";
    case HapticType::Failure:
      return "Failure";
    case HapticType::LightImpact:
      return "LightImpact";
    case HapticType::MediumImpact:
      return "MediumImpact";
    case HapticType::HeavyImpact:
      return "HeavyImpact";
    case HapticType::RigidImpact:
      return "RigidImpact";
    case HapticType::SoftImpact:
      return "SoftImpact";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "Unknown";
}

}  // namespace engine
