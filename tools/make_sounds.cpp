// Writes the game's own sounds: a tap click, a collect chime and a quiet music loop, synthesised
// from sine tones so that every sound the game ships is ours. Run through scripts/make_sounds.sh.
//
//   make_sounds OUTPUT_FOLDER
//
// Mono, 22050 Hz, 16-bit PCM. The same program always writes the same bytes.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <vector>

#include "engine/audio/AudioFormat.h"

namespace {

constexpr int kRate = 22050;
constexpr double kTau = 2.0 * std::numbers::pi;

using Buffer = std::vector<double>;

double Note(int semitonesFromA4) {
  return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// Adds a tone starting at `start` seconds; wraps around the buffer end when `wrap` (for loops).
void AddTone(Buffer& out, double start, double seconds, double frequency, double amplitude, double attack,
             double decay, bool wrap,
             std::initializer_list<std::pair<double, double>> partials = {{1.0, 1.0}}) {
  const auto n = static_cast<std::int64_t>(seconds * kRate);
  const auto first = static_cast<std::int64_t>(start * kRate);
  const auto size = static_cast<std::int64_t>(out.size());
  for (std::int64_t i = 0; i < n; ++i) {
    std::int64_t at = first + i;
    if (at >= size) {
      if (!wrap) break;
      at %= size;
    }
    const double t = static_cast<double>(i) / kRate;
    const double envelope = std::min(1.0, t / attack) * std::exp(-t / decay);
    // A short fade at the very end so no tone stops with a click.
    const double tail = std::min(1.0, (seconds - t) / 0.01);
    double v = 0.0;
    for (const auto& [ratio, gain] : partials) v += gain * std::sin(kTau * frequency * ratio * t);
    out[static_cast<std::size_t>(at)] += amplitude * envelope * tail * v;
  }
}

// A swelling chord tone for the music bed: slow in, slow out.
void AddPad(Buffer& out, double start, double seconds, double frequency, double amplitude) {
  const auto n = static_cast<std::int64_t>(seconds * kRate);
  const auto first = static_cast<std::int64_t>(start * kRate);
  const auto size = static_cast<std::int64_t>(out.size());
  for (std::int64_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double swell = std::sin(std::numbers::pi * t / seconds);
    const double v = std::sin(kTau * frequency * t) + 0.25 * std::sin(kTau * frequency * 2.0 * t + 0.3);
    out[static_cast<std::size_t>(((first + i) % size + size) % size)] += amplitude * swell * swell * v;
  }
}

std::vector<std::int16_t> ToPcm(const Buffer& in, double peak) {
  double max = 0.0;
  for (double v : in) max = std::max(max, std::abs(v));
  const double gain = max > 0.0 ? peak / max : 0.0;
  std::vector<std::int16_t> out;
  out.reserve(in.size());
  for (double v : in)
    out.push_back(static_cast<std::int16_t>(std::lround(std::clamp(v * gain, -1.0, 1.0) * 32767.0)));
  return out;
}

Buffer Click() {
  Buffer out(static_cast<std::size_t>(0.07 * kRate), 0.0);
  AddTone(out, 0.0, 0.07, 1760.0, 0.6, 0.0008, 0.010, false, {{1.0, 1.0}, {2.1, 0.3}});
  AddTone(out, 0.0, 0.07, 440.0, 0.5, 0.0008, 0.018, false);
  // A breath of noise for the tap's attack.
  std::uint32_t seed = 12345;
  for (std::size_t i = 0; i < static_cast<std::size_t>(0.004 * kRate); ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double noise = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
    out[i] += 0.25 * noise * (1.0 - static_cast<double>(i) / (0.004 * kRate));
  }
  return out;
}

Buffer Collect() {
  Buffer out(static_cast<std::size_t>(0.7 * kRate), 0.0);
  const std::initializer_list<std::pair<double, double>> bell{{1.0, 1.0}, {2.76, 0.18}, {5.4, 0.06}};
  AddTone(out, 0.00, 0.62, Note(19), 0.5, 0.003, 0.16, false, bell);  // E6
  AddTone(out, 0.08, 0.62, Note(26), 0.5, 0.003, 0.20, false, bell);  // B6
  return out;
}

// Four bars at 120 beats a minute (8 s) of C, A minor, F and G, a soft bass, a pad and a gentle
// arpeggio. Every tail wraps into the beginning, so the loop has no seam.
Buffer MusicLoop() {
  constexpr double kBar = 2.0;
  constexpr double kEighth = 0.25;
  Buffer out(static_cast<std::size_t>(4 * kBar * kRate), 0.0);
  // Semitones from A4 for the bass root and the three chord tones of each bar.
  const int chords[4][4] = {{-21, 3, 7, 10}, {-24, 0, 3, 7}, {-28, -4, 0, 3}, {-26, -2, 2, 5}};
  const int pattern[8] = {1, 2, 3, 2, 1, 2, 3, 2};
  for (int bar = 0; bar < 4; ++bar) {
    const double t0 = bar * kBar;
    const int* c = chords[bar];
    AddTone(out, t0, 1.2, Note(c[0]), 0.30, 0.01, 0.45, true);
    AddTone(out, t0 + kBar / 2, 1.2, Note(c[0]), 0.22, 0.01, 0.45, true);
    for (int k = 1; k <= 3; ++k) AddPad(out, t0 - 0.2, kBar + 0.4, Note(c[k] - 12), 0.07);
    for (int e = 0; e < 8; ++e) {
      AddTone(out, t0 + e * kEighth, 0.5, Note(c[pattern[e]]), e % 2 == 0 ? 0.16 : 0.11, 0.004, 0.14, true,
              {{1.0, 1.0}, {2.0, 0.15}});
    }
  }
  return out;
}

bool Write(const std::filesystem::path& folder, const char* name, const Buffer& sound, double peak) {
  const auto pcm = ToPcm(sound, peak);
  const auto path = folder / (std::string(name) + ".wav");
  if (!engine::WriteWav16(path, pcm, kRate, 1)) {
    std::fprintf(stderr, "make_sounds: cannot write %s\n", path.string().c_str());
    return false;
  }
  std::printf("%s  %.2f s\n", path.string().c_str(), static_cast<double>(pcm.size()) / kRate);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sounds OUTPUT_FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  bool ok = Write(folder, "click", Click(), 0.7);
  ok = Write(folder, "collect", Collect(), 0.6) && ok;
  ok = Write(folder, "bgm", MusicLoop(), 0.3) && ok;
  return ok ? 0 : 1;
}
