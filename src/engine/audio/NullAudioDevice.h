#pragma once

#include <cstdint>
#include <map>

#include "engine/audio/AudioDevice.h"

namespace engine {

// Plays nothing but keeps time: a voice counts as playing until its clip's length of real time has
// passed (a looping one until stopped), so code that asks "is it still playing" gets the answer it
// would get with speakers. Used headless and when there is no sound device.
class NullAudioDevice final : public AudioDevice {
 public:
  std::string_view Name() const override { return "silent"; }
  VoiceId Play(const AudioClip& clip, float volume, bool loop) override;
  void Stop(VoiceId voice) override { voices_.erase(voice); }
  void SetVolume(VoiceId /*voice*/, float /*volume*/) override {}
  void SetPaused(VoiceId voice, bool paused) override;
  bool IsPlaying(VoiceId voice) const override { return voices_.contains(voice); }
  void StopAll() override { voices_.clear(); }
  void Update(double unscaledDelta) override;

 private:
  struct Voice {
    double remaining = 0.0;
    bool loop = false;
    bool paused = false;
    // Started during this frame: the frame's time had passed before it began.
    std::int64_t startFrame = 0;
  };
  std::map<VoiceId, Voice> voices_;
  VoiceId nextVoice_ = 0;
};

}  // namespace engine
