#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Component.h"

namespace engine {

// Plays clips from an object. Play plays the source's own clip (restarting it), PlayOneShot lays a
// clip over whatever plays; isPlaying covers both. Volume and mute reach sounds already playing;
// a muted source keeps playing silently. Sounds stop when the source is disabled or destroyed.
class AudioSource : public Component {
 public:
  // Applies from the next Play.
  bool loop = false;
  // Plays its clip whenever it becomes enabled.
  bool playOnAwake = false;

  void SetClip(std::shared_ptr<const AudioClip> clip) { clip_ = std::move(clip); }
  const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
  float volume() const { return volume_; }
  void SetVolume(float volume);
  bool mute() const { return mute_; }
  void SetMute(bool mute);

  void Play();
  void Stop();
  // Holds everything the source plays where it is, until UnPause; paused sounds count as playing.
  void Pause();
  void UnPause();
  bool isPaused() const { return paused_; }
  void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volumeScale = 1.0f);
  bool isPlaying() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct OneShot {
    VoiceId voice = 0;
    float scale = 1.0f;
  };

  float Effective(float scale) const { return mute_ ? 0.0f : volume_ * scale; }
  void PushVolume();
  void PushPaused();
  AudioDevice* Device() const;

  std::shared_ptr<const AudioClip> clip_;
  float volume_ = 1.0f;
  bool mute_ = false;
  bool paused_ = false;
  VoiceId voice_ = 0;
  mutable std::vector<OneShot> oneShots_;
};

}  // namespace engine
