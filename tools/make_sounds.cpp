// Writes the game's own sounds, synthesised from sine tones so that every sound the game ships is
// ours: a button click, the energy tap, a purchase, a refused purchase, a new day, a collect chime,
// a claimed reward, a celebration and a quiet music loop. Everything is in C major, the key of the
// music, so effects laid over it never clash. Run through scripts/make_sounds.sh.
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

// A soft round pop with a falling pitch: the energy button, heard many times a minute, so short and
// low enough never to tire.
Buffer Tap() {
  constexpr double kSeconds = 0.09;
  Buffer out(static_cast<std::size_t>(kSeconds * kRate), 0.0);
  double phase = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double frequency = 520.0 + 420.0 * std::exp(-t / 0.018);
    phase += kTau * frequency / kRate;
    const double envelope = std::min(1.0, t / 0.002) * std::exp(-t / 0.028);
    out[i] += 0.8 * envelope * (std::sin(phase) + 0.2 * std::sin(2.0 * phase));
  }
  AddTone(out, 0.0, kSeconds, Note(15), 0.12, 0.001, 0.012, false);  // C6 glint
  return out;
}

// Two bright rising bell notes (G5, C6): a level bought.
Buffer Buy() {
  Buffer out(static_cast<std::size_t>(0.32 * kRate), 0.0);
  const std::initializer_list<std::pair<double, double>> bell{{1.0, 1.0}, {2.0, 0.25}, {3.0, 0.08}};
  AddTone(out, 0.00, 0.30, Note(10), 0.5, 0.002, 0.06, false, bell);
  AddTone(out, 0.06, 0.26, Note(15), 0.6, 0.002, 0.09, false, bell);
  return out;
}

// A low, hollow double bump falling a tone (D4, C4): not enough energy. Odd partials only, so it
// reads as "no" without the harshness of a buzzer.
Buffer Fail() {
  Buffer out(static_cast<std::size_t>(0.30 * kRate), 0.0);
  const std::initializer_list<std::pair<double, double>> hollow{{1.0, 1.0}, {3.0, 0.3}, {5.0, 0.1}};
  AddTone(out, 0.00, 0.12, Note(-7), 0.55, 0.004, 0.05, false, hollow);
  AddTone(out, 0.12, 0.18, Note(-9), 0.55, 0.004, 0.07, false, hollow);
  return out;
}

// A rising C major arpeggio ending on a held octave: a new day reached.
Buffer DayUp() {
  Buffer out(static_cast<std::size_t>(1.0 * kRate), 0.0);
  const std::initializer_list<std::pair<double, double>> bell{{1.0, 1.0}, {2.0, 0.2}, {2.76, 0.08}};
  const int notes[] = {3, 7, 10, 15};  // C5 E5 G5 C6
  for (int i = 0; i < 4; ++i) {
    const bool last = i == 3;
    AddTone(out, i * 0.09, last ? 0.72 : 0.4, Note(notes[i]), last ? 0.55 : 0.42, 0.003, last ? 0.28 : 0.12,
            false, bell);
  }
  AddTone(out, 0.27, 0.7, Note(-9), 0.25, 0.01, 0.3, false);  // C4 under the last note
  return out;
}

// Coins raining in: quick high bell notes of the C major chord, a reward claimed.
Buffer Claim() {
  Buffer out(static_cast<std::size_t>(0.75 * kRate), 0.0);
  const std::initializer_list<std::pair<double, double>> coin{{1.0, 1.0}, {2.76, 0.2}, {5.4, 0.07}};
  const int notes[] = {22, 27, 19, 24, 27, 22, 31};  // G6 C7 E6 A6 C7 G6 E7
  for (int i = 0; i < 7; ++i) {
    AddTone(out, i * 0.055, 0.35, Note(notes[i]), i % 2 == 0 ? 0.4 : 0.3, 0.001, 0.07, false, coin);
  }
  return out;
}

// A short fanfare: a quick G-C-E-G run into a full C major chord that rings out, for a person
// unlocked or an exercise done.
Buffer Celebrate() {
  Buffer out(static_cast<std::size_t>(1.5 * kRate), 0.0);
  const std::initializer_list<std::pair<double, double>> brass{
      {1.0, 1.0}, {2.0, 0.45}, {3.0, 0.2}, {4.0, 0.08}};
  const int run[] = {-2, 3, 7, 10};  // G4 C5 E5 G5
  for (int i = 0; i < 4; ++i) AddTone(out, i * 0.08, 0.2, Note(run[i]), 0.35, 0.006, 0.1, false, brass);
  for (int tone : {3, 7, 10, 15}) AddTone(out, 0.34, 1.1, Note(tone), 0.28, 0.01, 0.45, false, brass);
  AddTone(out, 0.34, 1.1, Note(-21), 0.35, 0.01, 0.4, false);  // C3
  // Sparkles over the chord.
  for (int i = 0; i < 5; ++i)
    AddTone(out, 0.4 + i * 0.1, 0.3, Note(27 + (i % 2) * 4), 0.12, 0.001, 0.06, false);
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
  ok = Write(folder, "tap", Tap(), 0.45) && ok;
  ok = Write(folder, "buy", Buy(), 0.6) && ok;
  ok = Write(folder, "fail", Fail(), 0.42) && ok;
  ok = Write(folder, "dayup", DayUp(), 0.65) && ok;
  ok = Write(folder, "collect", Collect(), 0.6) && ok;
  ok = Write(folder, "claim", Claim(), 0.6) && ok;
  ok = Write(folder, "celebrate", Celebrate(), 0.7) && ok;
  ok = Write(folder, "bgm", MusicLoop(), 0.3) && ok;
  return ok ? 0 : 1;
}
