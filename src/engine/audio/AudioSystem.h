#pragma once

#include <memory>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Application.h"

namespace engine {

// Holds the application's audio device and gives it the real frame time every frame; a run's end
// silences every voice. Installed into the current application on first use: headless it takes
// the silent device; in a window it opens SDL's audio output and, when that fails (no sound card, no audio
// driver), logs why once and falls back to the silent device.
class AudioSystem final : public FrameSystem {
 public:
  explicit AudioSystem(std::unique_ptr<AudioDevice> device);

  static AudioSystem& Install(Application& app);
  static AudioSystem* Current();

  AudioDevice& Device() { return *device_; }
  // Swaps the device (tests, a platform that brings its own); voices of the old one end.
  void SetDevice(std::unique_ptr<AudioDevice> device);

  void Update() override;
  void OnRunEnd() override;

 private:
  std::unique_ptr<AudioDevice> device_;
};

}  // namespace engine
