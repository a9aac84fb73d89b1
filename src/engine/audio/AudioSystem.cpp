/*
 * Chooses the application's audio device, owns it and passes frame time on to it. Current goes
 * through Install, which returns the system already present or adds a new one. The constructor and
 * SetDevice both replace a null device with the silent one, so the other methods use device_
 * without a check.
 */
#include "engine/audio/AudioSystem.h"

#include <string>

#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/sdl/SdlAudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

std::unique_ptr<AudioDevice> OpenDevice(const Application& app) {
  if (app.IsHeadless()) return std::make_unique<NullAudioDevice>();
  std::string why;
  if (auto device = OpenSdlAudioDevice(why)) return device;
  Log::Warning("Audio: no sound output (" + why + "); the game plays silently");
  return std::make_unique<NullAudioDevice>();
}

}  // namespace

AudioSystem::AudioSystem(std::unique_ptr<AudioDevice> device)
    : device_(device ? std::move(device) : std::make_unique<NullAudioDevice>()) {}

AudioSystem& AudioSystem::Install(Application& app) {
  if (auto* existing = app.GetSystem<AudioSystem>()) return *existing;
  auto system = std::make_unique<AudioSystem>(OpenDevice(app));
  // Taken before the move, which empties the pointer but leaves the object where it is.
  AudioSystem& ref = *system;
  app.AddSystem(std::move(system));
  return ref;
}

AudioSystem* AudioSystem::Current() {
  Application* app = Application::Current();
  return app ? &Install(*app) : nullptr;
}

void AudioSystem::SetDevice(std::unique_ptr<AudioDevice> device) {
  // Ends the old device's voices before the assignment destroys it.
  device_->StopAll();
  device_ = device ? std::move(device) : std::make_unique<NullAudioDevice>();
}

void AudioSystem::Update() {
  device_->Update(Time::UnscaledDeltaTime());
}

void AudioSystem::OnRunEnd() {
  device_->StopAll();
}

}  // namespace engine
