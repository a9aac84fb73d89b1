#include "engine/audio/sdl/SdlAudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <map>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr int kFrequency = 44100;
constexpr int kChunkSize = 1024;
constexpr int kInitialChannels = 16;
constexpr int kMaxChannels = 128;

int MixVolume(float volume) {
  const float v = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
  return static_cast<int>(v * MIX_MAX_VOLUME + 0.5f);
}

class SdlAudioDevice final : public AudioDevice {
 public:
  SdlAudioDevice() : channelVoice_(static_cast<std::size_t>(Mix_AllocateChannels(kInitialChannels)), 0) {}

  ~SdlAudioDevice() override {
    Mix_HaltChannel(-1);
    for (auto& [path, chunk] : chunks_) {
      if (chunk) Mix_FreeChunk(chunk);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  std::string_view Name() const override { return "SDL_mixer"; }

  VoiceId Play(const AudioClip& clip, float volume, bool loop) override {
    Mix_Chunk* chunk = ChunkOf(clip);
    if (!chunk) return 0;
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 && Grow()) channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) return 0;  // every channel busy: this sound is dropped
    Mix_Volume(channel, MixVolume(volume));
    const VoiceId id = ++nextVoice_;
    channelVoice_[static_cast<std::size_t>(channel)] = id;
    return id;
  }

  void Stop(VoiceId voice) override {
    if (int ch = ChannelOf(voice); ch >= 0) Mix_HaltChannel(ch);
  }

  void SetVolume(VoiceId voice, float volume) override {
    if (int ch = ChannelOf(voice); ch >= 0) Mix_Volume(ch, MixVolume(volume));
  }

  void SetPaused(VoiceId voice, bool paused) override {
    if (int ch = ChannelOf(voice); ch >= 0) {
      if (paused) {
        Mix_Pause(ch);
      } else {
        Mix_Resume(ch);
      }
    }
  }

  bool IsPlaying(VoiceId voice) const override { return ChannelOf(voice) >= 0; }

  void StopAll() override { Mix_HaltChannel(-1); }

 private:
  // The channel still playing `voice`, or -1 (finished, or its channel was reused).
  int ChannelOf(VoiceId voice) const {
    if (voice == 0) return -1;
    for (std::size_t ch = 0; ch < channelVoice_.size(); ++ch) {
      if (channelVoice_[ch] == voice) return Mix_Playing(static_cast<int>(ch)) ? static_cast<int>(ch) : -1;
    }
    return -1;
  }

  bool Grow() {
    const int now = static_cast<int>(channelVoice_.size());
    if (now >= kMaxChannels) return false;
    const int wanted = now * 2 > kMaxChannels ? kMaxChannels : now * 2;
    channelVoice_.resize(static_cast<std::size_t>(Mix_AllocateChannels(wanted)), 0);
    return static_cast<int>(channelVoice_.size()) > now;
  }

  Mix_Chunk* ChunkOf(const AudioClip& clip) {
    const std::string key = clip.path().string();
    auto it = chunks_.find(key);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    if (key.empty()) {
      Log::Warning("Audio: the clip '" + clip.name() + "' has no file to play");
    } else {
      chunk = Mix_LoadWAV(key.c_str());
      if (!chunk) Log::Error("Audio: cannot decode " + key + ": " + Mix_GetError());
    }
    chunks_[key] = chunk;  // a failure is remembered, so it is reported once
    return chunk;
  }

  std::vector<VoiceId> channelVoice_;
  std::map<std::string, Mix_Chunk*> chunks_;
  VoiceId nextVoice_ = 0;
};

}  // namespace

std::unique_ptr<AudioDevice> OpenSdlAudioDevice(std::string& why) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
    return nullptr;
  }
  // Ogg support is welcome but not required: the game's own sounds are WAV.
  if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
    Log::Warning(std::string("Audio: no Ogg support: ") + Mix_GetError());
  if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, kChunkSize) != 0) {
    why = Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return std::make_unique<SdlAudioDevice>();
}

}  // namespace engine
