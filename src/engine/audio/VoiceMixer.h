#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace engine {

// The voices an output plays and the arithmetic that sums them into its buffer, with no sound card
// behind it: samples are interleaved signed 16-bit frames already in the output's layout, and every
// voice's samples are scaled by its volume, summed and clamped to 16 bits. A fixed number of voices
// play at once; a one-shot voice frees its slot after its last frame, a looping one wraps to its
// start. Ids are never reused, so an id that ended simply reads as not playing.
//
// Channels beyond 8 are not supported (no output has more). Not thread-safe: the device calls Mix from its
// audio thread and everything else from the game's, holding its own lock around each call. Mix neither
// allocates nor blocks.
class VoiceMixer {
 public:
  // Volumes are kept in these steps (0 silent, kMaxVolume as recorded).
  static constexpr int kMaxVolume = 128;

  VoiceMixer(int channels, std::size_t maxVoices);

  int channels() const { return channels_; }
  std::size_t maxVoices() const { return voices_.size(); }

  // Starts `samples` (whole frames; a trailing partial frame is left out) at `volume` (0..1). The
  // samples must outlive the voice. 0 when every voice is busy or there is nothing to play.
  VoiceId Start(std::span<const std::int16_t> samples, float volume, bool loop);
  void Stop(VoiceId voice);
  void StopAll();
  void SetVolume(VoiceId voice, float volume);
  // A paused voice holds its place, adds nothing to the output and still counts as playing.
  void SetPaused(VoiceId voice, bool paused);
  bool IsPlaying(VoiceId voice) const;
  std::size_t PlayingCount() const;

  // Fills `out` (a whole number of frames) with the sum of the playing voices, advancing each.
  void Mix(std::span<std::int16_t> out);

  static int VolumeStep(float volume);

 private:
  struct Voice {
    std::span<const std::int16_t> samples;
    std::size_t position = 0;  // next sample to play
    int volume = kMaxVolume;
    bool loop = false;
    bool paused = false;
    VoiceId id = 0;  // 0: the slot is free
  };

  Voice* Find(VoiceId voice);
  const Voice* Find(VoiceId voice) const;
  static void Accumulate(Voice& voice, std::span<std::int32_t> sum);

  int channels_;
  std::vector<Voice> voices_;
  VoiceId lastId_ = 0;
};

}  // namespace engine
