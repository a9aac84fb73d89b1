#include "engine/audio/sdl/SdlAudioDevice.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/VoiceMixer.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr Uint16 kBufferFrames = 1024;
// As many sounds at once as the game ever needs; one more is dropped rather than cutting another.
constexpr std::size_t kMaxVoices = 128;

using Samples = std::vector<std::int16_t>;

// Holds the output's lock for a scope: the audio thread mixes only while nobody holds it.
class DeviceLock {
 public:
  explicit DeviceLock(SDL_AudioDeviceID device) : device_(device) { SDL_LockAudioDevice(device_); }
  ~DeviceLock() { SDL_UnlockAudioDevice(device_); }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  SDL_AudioDeviceID device_;
};

bool IsOgg(SDL_RWops* file) {
  std::array<char, 4> magic{};
  const bool ogg = SDL_RWread(file, magic.data(), 1, magic.size()) == magic.size() &&
                   std::memcmp(magic.data(), "OggS", magic.size()) == 0;
  SDL_RWseek(file, 0, RW_SEEK_SET);
  return ogg;
}

// The whole of `wav` converted to the output's format, or nullopt with SDL's reason in `why`.
std::optional<Samples> Convert(const SDL_AudioSpec& wav, const Uint8* data, Uint32 bytes,
                               const SDL_AudioSpec& output, std::string& why) {
  SDL_AudioStream* stream =
      SDL_NewAudioStream(wav.format, wav.channels, wav.freq, output.format, output.channels, output.freq);
  if (!stream) {
    why = SDL_GetError();
    return std::nullopt;
  }
  std::optional<Samples> samples;
  if (SDL_AudioStreamPut(stream, data, static_cast<int>(bytes)) == 0 && SDL_AudioStreamFlush(stream) == 0) {
    Samples converted(static_cast<std::size_t>(SDL_AudioStreamAvailable(stream)) / sizeof(std::int16_t));
    const int bytesOut = static_cast<int>(converted.size() * sizeof(std::int16_t));
    const int got = SDL_AudioStreamGet(stream, converted.data(), bytesOut);
    if (got >= 0) {
      converted.resize(static_cast<std::size_t>(got) / sizeof(std::int16_t));
      samples = std::move(converted);
    }
  }
  if (!samples) why = SDL_GetError();
  SDL_FreeAudioStream(stream);
  return samples;
}

// Plays through SDL's own audio output: WAV files decoded once into the output's format, mixed by
// a VoiceMixer in SDL's audio callback.
class SdlAudioDevice final : public AudioDevice {
 public:
  // SDL's audio subsystem must be initialised; it is shut down with the device.
  SdlAudioDevice() = default;

  ~SdlAudioDevice() override {
    // Closing waits for the audio thread, so no callback reads the samples freed after this.
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  bool Open(std::string& why) {
    SDL_AudioSpec wanted{};
    wanted.freq = kFrequency;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kChannels;
    wanted.samples = kBufferFrames;
    wanted.callback = &SdlAudioDevice::Fill;
    wanted.userdata = this;
    // The rate and the channel count may be the output's own; samples stay 16-bit, which the mixer sums.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &output_,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device_ == 0) {
      why = SDL_GetError();
      return false;
    }
    // The device opens paused: no callback runs before the mixer is there.
    mixer_ = std::make_unique<VoiceMixer>(output_.channels, kMaxVoices);
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  std::string_view Name() const override { return "SDL audio"; }

  VoiceId Play(const AudioClip& clip, float volume, bool loop) override {
    const Samples* samples = SamplesOf(clip);
    if (!samples) return 0;
    DeviceLock lock(device_);
    return mixer_->Start(*samples, volume, loop);
  }

  void Stop(VoiceId voice) override {
    DeviceLock lock(device_);
    mixer_->Stop(voice);
  }

  void SetVolume(VoiceId voice, float volume) override {
    DeviceLock lock(device_);
    mixer_->SetVolume(voice, volume);
  }

  void SetPaused(VoiceId voice, bool paused) override {
    DeviceLock lock(device_);
    mixer_->SetPaused(voice, paused);
  }

  bool IsPlaying(VoiceId voice) const override {
    DeviceLock lock(device_);
    return mixer_->IsPlaying(voice);
  }

  void StopAll() override {
    DeviceLock lock(device_);
    mixer_->StopAll();
  }

 private:
  // SDL's audio thread, with the device's lock held.
  static void SDLCALL Fill(void* self, Uint8* stream, int bytes) {
    static_cast<SdlAudioDevice*>(self)->mixer_->Mix(std::span(
        reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(bytes) / sizeof(std::int16_t)));
  }

  // The clip's samples in the output's format, decoded on first use; nullptr when it cannot play.
  const Samples* SamplesOf(const AudioClip& clip) {
    const std::string key = clip.path().string();
    auto it = samples_.find(key);
    if (it != samples_.end()) return it->second ? &*it->second : nullptr;
    std::optional<Samples> samples;
    if (key.empty()) {
      Log::Warning("Audio: the clip '" + clip.name() + "' has no file to play");
    } else {
      std::string why;
      samples = Decode(key, why);
      if (!samples) Log::Error("Audio: cannot decode " + key + ": " + why);
    }
    // A failure is remembered, so it is reported once.
    auto& stored = samples_[key];
    stored = std::move(samples);
    return stored ? &*stored : nullptr;
  }

  std::optional<Samples> Decode(const std::string& path, std::string& why) {
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) {
      why = SDL_GetError();
      return std::nullopt;
    }
    if (IsOgg(file) && !warnedOgg_) {
      Log::Warning("Audio: no Ogg support: the game's sounds play from WAV files");
      warnedOgg_ = true;
    }
    SDL_AudioSpec wav{};
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV_RW(file, 1, &wav, &data, &bytes)) {
      why = SDL_GetError();
      return std::nullopt;
    }
    std::optional<Samples> samples = Convert(wav, data, bytes, output_, why);
    SDL_FreeWAV(data);
    return samples;
  }

  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec output_{};
  std::unique_ptr<VoiceMixer> mixer_;
  // Stable addresses: a playing voice reads its clip's samples straight from here.
  std::map<std::string, std::optional<Samples>> samples_;
  bool warnedOgg_ = false;
};

}  // namespace

std::unique_ptr<AudioDevice> OpenSdlAudioDevice(std::string& why) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
    return nullptr;
  }
  auto device = std::make_unique<SdlAudioDevice>();
  if (!device->Open(why)) return nullptr;
  return device;
}

}  // namespace engine
