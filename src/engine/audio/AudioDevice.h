#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

class AudioClip;

// One sound started on a device; 0 is none. Ids are never reused, so an old id simply reads as
// no longer playing.
using VoiceId = std::uint64_t;

// Where sounds go: the speakers, or nowhere with time still kept. A device never fails the game:
// what it cannot play it leaves silent.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  virtual std::string_view Name() const = 0;
  // Starts `clip` at `volume` (0..1); looping voices play until stopped. 0 when it cannot start.
  virtual VoiceId Play(const AudioClip& clip, float volume, bool loop) = 0;
  virtual void Stop(VoiceId voice) = 0;
  virtual void SetVolume(VoiceId voice, float volume) = 0;
  // Holds a voice where it is, or lets it go on from there; a paused voice still counts as playing.
  virtual void SetPaused(VoiceId voice, bool paused) = 0;
  virtual bool IsPlaying(VoiceId voice) const = 0;
  virtual void StopAll() = 0;
  // Once per frame with the real (unscaled) frame time.
  virtual void Update(double /*unscaledDelta*/) {}
};

}  // namespace engine
