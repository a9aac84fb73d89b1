/*
 * Controls one main voice and a list of one-shot voices on the current audio device, which is
 * looked up again for each operation. Volume, mute and pause are stored in the source first and
 * then pushed to its voices, so they also apply to sounds started later. A voice id stays stored
 * after its sound has ended, until a later call replaces or drops it.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

namespace engine {

AudioDevice* AudioSource::Device() const {
  AudioSystem* system = AudioSystem::Current();
  return system ? &system->Device() : nullptr;
}

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  PushVolume();
}

void AudioSource::SetMute(bool mute) {
  mute_ = mute;
  PushVolume();
}

// Returns before Device() when the source holds no voice, because that lookup can install the
// audio system and open an output.
void AudioSource::PushVolume() {
  if (!voice_ && oneShots_.empty()) return;
  AudioDevice* device = Device();
  if (!device) return;
  if (voice_) device->SetVolume(voice_, Effective(1.0f));
  // Each one-shot keeps its own scale: a volume of 0.5 and a scale of 0.4 give 0.2.
  for (const OneShot& s : oneShots_) device->SetVolume(s.voice, Effective(s.scale));
}

void AudioSource::Pause() {
  paused_ = true;
  PushPaused();
}

void AudioSource::UnPause() {
  paused_ = false;
  PushPaused();
}

void AudioSource::PushPaused() {
  if (!voice_ && oneShots_.empty()) return;
  AudioDevice* device = Device();
  if (!device) return;
  if (voice_) device->SetPaused(voice_, paused_);
  for (const OneShot& s : oneShots_) device->SetPaused(s.voice, paused_);
}

void AudioSource::Play() {
  if (!clip_) return;
  if (!isActiveAndEnabled()) {
    Log::Warning("AudioSource on '" + name() + "' is not active; '" + clip_->name() + "' does not play");
    return;
  }
  AudioDevice* device = Device();
  if (!device) return;
  // Without this the old sound would play on with its id lost, out of reach of Stop. One-shots are
  // left playing.
  if (voice_) device->Stop(voice_);
  voice_ = device->Play(*clip_, Effective(1.0f), loop);
  // A paused source starts its new sound held, so a pause is never undone behind its owner's back.
  if (voice_ && paused_) device->SetPaused(voice_, true);
}

void AudioSource::Stop() {
  // Nothing to stop: do not wake an audio device (this also runs while a run is torn down).
  if (!voice_ && oneShots_.empty()) return;
  AudioDevice* device = Device();
  if (device) {
    if (voice_) device->Stop(voice_);
    for (const OneShot& s : oneShots_) device->Stop(s.voice);
  }
  // The ids are dropped even when there is no device. paused_ stays as it was, so a Play after
  // Stop still starts held until UnPause.
  voice_ = 0;
  oneShots_.clear();
}

void AudioSource::PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volumeScale) {
  if (!clip) return;
  if (!isActiveAndEnabled()) {
    Log::Warning("AudioSource on '" + name() + "' is not active; '" + clip->name() + "' does not play");
    return;
  }
  AudioDevice* device = Device();
  if (!device) return;
  const float scale = std::max(volumeScale, 0.0f);
  // A voice of 0 means the device could not start the sound, so nothing is recorded.
  if (VoiceId voice = device->Play(*clip, Effective(scale), false)) {
    if (paused_) device->SetPaused(voice, true);
    oneShots_.push_back({voice, scale});
  }
}

bool AudioSource::isPlaying() const {
  if (!voice_ && oneShots_.empty()) return false;
  AudioDevice* device = Device();
  if (!device) return false;
  // Finished one-shots are removed here, which is why the list is mutable in a const method.
  // Paused ones count as playing and stay.
  std::erase_if(oneShots_, [device](const OneShot& s) { return !device->IsPlaying(s.voice); });
  return (voice_ && device->IsPlaying(voice_)) || !oneShots_.empty();
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
  Stop();
}

// After OnDisable this does nothing more, since Stop returns at once when no voice is held.
void AudioSource::OnDestroy() {
  Stop();
}

}  // namespace engine
