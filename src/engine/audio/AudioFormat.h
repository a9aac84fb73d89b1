#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

// What a sound file holds, read from its headers without decoding it.
struct PcmInfo {
  int sampleRate = 0;
  int channels = 0;
  std::int64_t frames = 0;  // samples per channel

  double Seconds() const { return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0.0; }
};

// RIFF/WAVE: PCM, float or extensible formats. nullopt with `problem` set when the bytes are not a
// usable WAV. A data chunk that claims more than the file holds counts only what is there.
std::optional<PcmInfo> ReadWavInfo(std::span<const std::uint8_t> bytes, std::string* problem);
// Ogg Vorbis or Opus: rate and channels from the first page, length from the last granule position.
std::optional<PcmInfo> ReadOggInfo(std::span<const std::uint8_t> bytes, std::string* problem);

// A 16-bit PCM WAV file image of interleaved samples.
std::vector<std::uint8_t> EncodeWav16(std::span<const std::int16_t> samples, int sampleRate, int channels);
bool WriteWav16(const std::filesystem::path& path, std::span<const std::int16_t> samples, int sampleRate,
                int channels);

}  // namespace engine
