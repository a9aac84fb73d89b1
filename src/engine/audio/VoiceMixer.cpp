/*
 * Adds a fixed number of playing voices together into one 16-bit output. Start claims a free slot,
 * Mix then walks the output block by block, has Accumulate add each unpaused voice to 32-bit sums,
 * and narrows those with Clamp16. The slots are the state all calls share: Accumulate moves a
 * voice's position on and empties the slot when a one-shot ends, after which Find no longer sees
 * its id.
 */
#include "engine/audio/VoiceMixer.h"

#include <algorithm>
#include <array>
#include <limits>

namespace engine {
namespace {

// Voices are summed in blocks of this many samples on the stack, so mixing never allocates.
constexpr std::size_t kBlockSamples = 1024;
// More than any output has (SDL opens at most 8), and few enough that a block holds many frames.
constexpr int kMaxChannels = 8;

std::int16_t Clamp16(std::int32_t sum) {
  constexpr std::int32_t kLow = std::numeric_limits<std::int16_t>::min();
  constexpr std::int32_t kHigh = std::numeric_limits<std::int16_t>::max();
  return static_cast<std::int16_t>(std::clamp(sum, kLow, kHigh));
}

}  // namespace

VoiceMixer::VoiceMixer(int channels, std::size_t maxVoices)
    : channels_(std::clamp(channels, 1, kMaxChannels)), voices_(maxVoices) {}

// Rounds to the nearest step: 0.5 gives 64, and anything below 1/256 gives 0. The upper test comes
// before the multiplication, so a huge or infinite volume never reaches the conversion to int.
int VoiceMixer::VolumeStep(float volume) {
  if (!(volume > 0.0f)) return 0;  // NaN reads as silent too
  if (volume >= 1.0f) return kMaxVolume;
  return static_cast<int>(volume * kMaxVolume + 0.5f);
}

VoiceId VoiceMixer::Start(std::span<const std::int16_t> samples, float volume, bool loop) {
  const std::size_t frameSamples = static_cast<std::size_t>(channels_);
  // With two channels, 7 samples are cut to 6. Accumulate relies on the empty case being refused
  // below, since a looping voice without samples would never fill its block.
  samples = samples.first(samples.size() / frameSamples * frameSamples);
  if (samples.empty()) return 0;
  auto free = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.id == 0; });
  if (free == voices_.end()) return 0;  // every voice busy: this sound is dropped
  *free = Voice{samples, 0, VolumeStep(volume), loop, false, ++lastId_};
  return free->id;
}

void VoiceMixer::Stop(VoiceId voice) {
  if (Voice* v = Find(voice)) *v = Voice{};
}

void VoiceMixer::StopAll() {
  std::fill(voices_.begin(), voices_.end(), Voice{});
}

void VoiceMixer::SetVolume(VoiceId voice, float volume) {
  if (Voice* v = Find(voice)) v->volume = VolumeStep(volume);
}

void VoiceMixer::SetPaused(VoiceId voice, bool paused) {
  if (Voice* v = Find(voice)) v->paused = paused;
}

bool VoiceMixer::IsPlaying(VoiceId voice) const {
  return Find(voice) != nullptr;
}

std::size_t VoiceMixer::PlayingCount() const {
  return static_cast<std::size_t>(
      std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.id != 0; }));
}

void VoiceMixer::Mix(std::span<std::int16_t> out) {
  const std::size_t frameSamples = static_cast<std::size_t>(channels_);
  // A block holds whole frames, so a voice never ends or wraps in the middle of one.
  const std::size_t block = kBlockSamples / frameSamples * frameSamples;
  std::array<std::int32_t, kBlockSamples> sum;
  for (std::size_t start = 0; start < out.size(); start += block) {
    // The last block may be shorter: 2500 stereo samples are mixed as 1024, 1024 and 452.
    const std::size_t n = std::min(block, out.size() - start);
    std::span<std::int32_t> part(sum.data(), n);
    std::fill(part.begin(), part.end(), 0);
    for (Voice& voice : voices_) {
      if (voice.id != 0 && !voice.paused) Accumulate(voice, part);
    }
    std::transform(part.begin(), part.end(), out.begin() + static_cast<std::ptrdiff_t>(start), Clamp16);
  }
}

// Each pass copies up to the end of the clip or of the block, whichever is nearer. A looping voice
// of 6 samples at position 4, asked for 10, adds 2, 6 and 2, and is left at position 2.
void VoiceMixer::Accumulate(Voice& voice, std::span<std::int32_t> sum) {
  std::size_t done = 0;
  while (done < sum.size()) {
    const std::size_t n = std::min(voice.samples.size() - voice.position, sum.size() - done);
    const std::int16_t* in = voice.samples.data() + voice.position;
    // The full-scale product, 32768 * 128, fits easily in 32 bits, so the division can come last
    // and keep the precision.
    for (std::size_t i = 0; i < n; ++i) sum[done + i] += in[i] * voice.volume / kMaxVolume;
    done += n;
    voice.position += n;
    if (voice.position < voice.samples.size()) continue;
    if (!voice.loop) {
      // This clears the samples as well as the id, so the loop must not go round again.
      voice = Voice{};
      return;
    }
    voice.position = 0;
  }
}

VoiceMixer::Voice* VoiceMixer::Find(VoiceId voice) {
  return const_cast<Voice*>(static_cast<const VoiceMixer&>(*this).Find(voice));
}

const VoiceMixer::Voice* VoiceMixer::Find(VoiceId voice) const {
  // Free slots carry id 0, so a search for 0 would find one of them.
  if (voice == 0) return nullptr;
  auto it = std::find_if(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; });
  return it == voices_.end() ? nullptr : &*it;
}

}  // namespace engine
