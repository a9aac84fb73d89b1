/*
 * Turns a sound file into a clip by reading it whole, choosing a header parser from its first four
 * bytes and keeping only the name, path, rate, channels, frame count and length. Each failure in
 * Load logs one error naming the file and returns null, so a caller has only the pointer to test.
 * Silent touches no file and sets just a name and a length.
 */
#include "engine/audio/AudioClip.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/audio/AudioFormat.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Game sounds are short; anything this large is not one of ours.
constexpr std::uintmax_t kMaxClipBytes = 64ULL * 1024 * 1024;

void Report(const std::filesystem::path& file, const std::string& problem) {
  Log::Error("Audio clip " + file.string() + ": " + problem);
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& file) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) {
    Report(file, "cannot be read");
    return nullptr;
  }
  // Checked before the read, because the whole file goes into memory.
  if (size > kMaxClipBytes) {
    Report(file, "is too large for a sound");
    return nullptr;
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that failed to open has its fail bit set without the end-of-file bit, and is refused
  // here.
  if (!in.good() && !in.eof()) {
    Report(file, "cannot be read");
    return nullptr;
  }
  std::string problem;
  std::optional<PcmInfo> info;
  if (bytes.size() >= 4 && bytes[0] == 'R' && bytes[1] == 'I' && bytes[2] == 'F' && bytes[3] == 'F') {
    info = ReadWavInfo(bytes, &problem);
  } else if (bytes.size() >= 4 && bytes[0] == 'O' && bytes[1] == 'g' && bytes[2] == 'g' && bytes[3] == 'S') {
    info = ReadOggInfo(bytes, &problem);
  } else {
    problem = "is neither a WAV nor an Ogg file";
  }
  if (!info) {
    Report(file, problem);
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->name_ = file.stem().string();
  clip->path_ = file;
  clip->seconds_ = info->Seconds();
  clip->sampleRate_ = info->sampleRate;
  clip->channels_ = info->channels;
  clip->frames_ = info->frames;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Silent(std::string name, double seconds) {
  auto clip = std::make_shared<AudioClip>();
  clip->name_ = std::move(name);
  // A negative or NaN length fails the comparison and becomes 0.
  clip->seconds_ = seconds > 0.0 ? seconds : 0.0;
  return clip;
}

}  // namespace engine
