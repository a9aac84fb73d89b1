/*
 * Keeps time for sounds without playing them: each voice counts down from its clip's length and is
 * erased in Update once it runs out.
 */
#include "engine/audio/NullAudioDevice.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Time.h"

namespace engine {

VoiceId NullAudioDevice::Play(const AudioClip& clip, float /*volume*/, bool loop) {
  const VoiceId id = ++nextVoice_;
  voices_[id] = Voice{clip.seconds(), loop, false, Time::FrameCount()};
  return id;
}

void NullAudioDevice::SetPaused(VoiceId voice, bool paused) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.paused = paused;
}

void NullAudioDevice::Update(double unscaledDelta) {
  const std::int64_t frame = Time::FrameCount();
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& v = it->second;
    // A voice started in this frame is not charged for the frame's delta. Looping voices may fall
    // below zero, but the test below keeps them.
    if (v.startFrame != frame && !v.paused) v.remaining -= unscaledDelta;
    if (!v.loop && v.remaining <= 0.0) {
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
