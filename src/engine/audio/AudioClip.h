#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace engine {

// A sound file the game can play: where it is and how long it lasts. The samples are decoded by
// the audio device that plays it, not here, so a clip costs nothing on the silent device.
class AudioClip {
 public:
  // Reads the WAV or Ogg headers of `file`. nullptr, logged, when it is missing or unusable.
  static std::shared_ptr<AudioClip> Load(const std::filesystem::path& file);
  // A clip with only a length (tests, placeholders); only the silent device plays it.
  static std::shared_ptr<AudioClip> Silent(std::string name, double seconds);

  const std::string& name() const { return name_; }
  const std::filesystem::path& path() const { return path_; }
  float length() const { return static_cast<float>(seconds_); }
  double seconds() const { return seconds_; }
  int frequency() const { return sampleRate_; }
  int channels() const { return channels_; }
  std::int64_t samples() const { return frames_; }

 private:
  std::string name_;
  std::filesystem::path path_;
  double seconds_ = 0.0;
  int sampleRate_ = 0;
  int channels_ = 0;
  std::int64_t frames_ = 0;
};

}  // namespace engine
