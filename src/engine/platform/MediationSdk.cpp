/*
 * Owns the one ad network of a run and drives it once per frame. Current installs a simulated
 * network if the slot is empty, Install fills the slot and adds the pump, and the run reset
 * empties it.
 */
#include "engine/platform/MediationSdk.h"

#include "engine/core/Application.h"
#include "engine/core/RunReset.h"
#include "engine/core/Time.h"
#include "engine/platform/SimulatedAdNetwork.h"

namespace engine {
namespace {

std::unique_ptr<MediationSdk>& CurrentSlot() {
  static std::unique_ptr<MediationSdk> slot;
  return slot;
}

// Delivers the network's events after the frame's routines, on the main thread.
class MediationPump : public FrameSystem {
 public:
  void Update() override {
    // Asking HasCurrent first matters: Current alone would create a network just because a frame
    // passed.
    if (MediationSdk::HasCurrent()) MediationSdk::Current().Update(Time::UnscaledDeltaTime());
  }
};

void EnsurePump() {
  Application* app = Application::Current();
  if (app && !app->GetSystem<MediationPump>()) app->AddSystem(std::make_unique<MediationPump>());
}

}  // namespace

std::string MediationError::ToString() const {
  return "code " + std::to_string(code) + ": " + description;
}

MediationSdk& MediationSdk::Current() {
  if (!CurrentSlot()) Install(std::make_unique<SimulatedAdNetwork>());
  return *CurrentSlot();
}

bool MediationSdk::HasCurrent() {
  return CurrentSlot() != nullptr;
}

void MediationSdk::Install(std::unique_ptr<MediationSdk> sdk) {
  // Read before the slot is filled, so that replacing a network within a run does not register a
  // second reset.
  const bool hadOne = HasCurrent();
  CurrentSlot() = std::move(sdk);
  if (!hadOne) RunReset::Register([] { CurrentSlot().reset(); });
  EnsurePump();
}

}  // namespace engine
