/*
 * Checks sound from WAV headers through loaded clips and the AudioSource component down to output
 * through SDL. The component tests run on a silent device whose time moves with the engine's
 * frames, so they count lengths in steps of a sixtieth of a second and need no real waiting. The
 * SDL tests play in real time and therefore sleep or poll. Those tests set the driver variable
 * before opening a device, and the device is closed before the variable is put back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioFormat.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/sdl/SdlAudioDevice.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

using engine::AudioClip;
using engine::AudioSource;
using namespace std::string_view_literals;

namespace {

// Built from the source folder given at compile time, so the sounds are found from whatever
// directory the tests are started in.
const std::filesystem::path kSounds = std::filesystem::path(PULSEGYM_SOURCE_DIR) / "resources" / "Sound";

// A frame holds one sample per channel, so two channels double the sample count but not the
// length. The constant sample value does not matter to the header checks.
std::vector<std::uint8_t> Wav(int frames, int rate, int channels) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(frames * channels), 100);
  return engine::EncodeWav16(samples, rate, channels);
}

TEST(WavInfo, LengthComesFromTheHeadersAndBrokenFilesSayWhy) {
  std::string problem;
  auto info = engine::ReadWavInfo(Wav(22050, 22050, 1), &problem);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->Seconds(), 1.0);
  info = engine::ReadWavInfo(Wav(44100, 44100, 2), &problem);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->channels, 2);
  // Frames, not samples: the stereo data holds 88200 samples for these 44100 frames.
  EXPECT_EQ(info->frames, 44100);

  // A data chunk that claims more than the file holds counts what is there.
  std::vector<std::uint8_t> cut = Wav(1000, 1000, 1);
  // Keeps the 44 header bytes and 500 two-byte samples, while the header still announces 1000.
  cut.resize(44 + 500 * 2);
  info = engine::ReadWavInfo(cut, &problem);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->frames, 500);

  std::vector<std::uint8_t> compressed = Wav(10, 8000, 1);
  compressed[20] = 2;  // ADPCM
  std::vector<std::uint8_t> noFormat = Wav(10, 8000, 1);
  noFormat[12] = 'x';  // the format chunk renamed: skipped, then data comes first
  struct Case {
    std::vector<std::uint8_t> bytes;
    const char* problem;
  };
  // The AVI case begins with a proper RIFF tag, so looking at the first four bytes alone would not
  // refuse it.
  const std::vector<Case> cases = {
      {{}, "not a RIFF/WAVE file"},
      {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, "not a RIFF/WAVE file"},
      {compressed, "a compressed WAV format that cannot be played"},
      {noFormat, "the data chunk comes before the format chunk"},
  };
  for (const Case& c : cases) {
    // Cleared so that a message left by the case before cannot pass for this one's.
    problem.clear();
    EXPECT_FALSE(engine::ReadWavInfo(c.bytes, &problem));
    EXPECT_EQ(problem, c.problem);
  }
}

TEST(AudioClip, LoadsTheGamesSoundsAndRefusesWhatIsNotOne) {
  engine::LogCapture log;
  auto click = AudioClip::Load(kSounds / "click.wav");
  ASSERT_NE(click, nullptr);
  EXPECT_EQ(click->name(), "click");
  EXPECT_NEAR(click->length(), 0.07f, 0.005f);
  auto music = AudioClip::Load(kSounds / "bgm.wav");
  ASSERT_NE(music, nullptr);
  EXPECT_NEAR(music->length(), 8.0f, 0.01f);

  EXPECT_EQ(AudioClip::Load(kSounds / "missing.wav"), nullptr);
  EXPECT_TRUE(log.Contains("missing.wav: cannot be read"));
  // Source code is not a sound.
  EXPECT_EQ(AudioClip::Load(std::filesystem::path(PULSEGYM_SOURCE_DIR) / "CMakeLists.txt"), nullptr);
  // The file exists and can be read, so the refusal has to come from its contents, unlike the
  // missing file above.
  EXPECT_TRUE(log.Contains("CMakeLists.txt: is neither a WAV nor an Ogg file"));
}

class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The run has to begin first, because it provides the scene in which the object is created.
    app_.BeginRun();
    source_ = engine::GameObject::Create("Speaker")->AddComponent<AudioSource>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) app_.Step();
  }

  engine::LogCapture log_;
  engine::Application app_;
  AudioSource* source_ = nullptr;
  // Half a second is 30 frames, the number the frame counts in these tests are built around.
  std::shared_ptr<AudioClip> half_ = AudioClip::Silent("half", 0.5);
};

TEST_F(AudioSourceTest, HeadlessPlaysSilentlyButKeepsTime) {
  EXPECT_EQ(engine::AudioSystem::Current()->Device().Name(), "silent");
  source_->SetClip(half_);
  EXPECT_FALSE(source_->isPlaying());
  source_->Play();
  EXPECT_TRUE(source_->isPlaying());
  // 29 frames are 0.483 seconds and 31 are 0.517. Checking one frame to each side of the end keeps
  // the result clear of rounding at exactly 30.
  Frames(29);
  EXPECT_TRUE(source_->isPlaying());
  Frames(2);
  EXPECT_FALSE(source_->isPlaying());

  // Real time: a paused game does not stretch a sound.
  engine::Time::SetTimeScale(0.0f);
  source_->Play();
  Frames(31);
  EXPECT_FALSE(source_->isPlaying());
  engine::Time::SetTimeScale(1.0f);

  source_->loop = true;
  source_->Play();
  // Four times the clip's length, so only looping can keep it playing.
  Frames(120);
  EXPECT_TRUE(source_->isPlaying());
  source_->Stop();
  EXPECT_FALSE(source_->isPlaying());
}

TEST_F(AudioSourceTest, OneShotsOverlayAndMuteKeepsPlaying) {
  source_->PlayOneShot(half_);
  source_->PlayOneShot(AudioClip::Silent("long", 2.0));
  // Volume is held to at most 1, so 3 reads back as 1.
  source_->SetVolume(3.0f);
  EXPECT_EQ(source_->volume(), 1.0f);
  source_->SetMute(true);
  // After one second the half-second sound is over and the two-second one is halfway. The 61
  // frames that follow take it to 121, one past its end at 120.
  Frames(60);
  EXPECT_TRUE(source_->isPlaying());  // the long one, silently
  Frames(61);
  EXPECT_FALSE(source_->isPlaying());
  // A null clip is ignored and starts nothing.
  source_->PlayOneShot(nullptr);
  EXPECT_FALSE(source_->isPlaying());
}

TEST_F(AudioSourceTest, APausedSourceHoldsItsPlaceAndGoesOnFromThere) {
  source_->SetClip(half_);
  source_->Play();
  Frames(15);  // a quarter of a second in
  source_->Pause();
  EXPECT_TRUE(source_->isPaused());
  Frames(120);
  EXPECT_TRUE(source_->isPlaying()) << "held, not finished";
  // A sound started while paused waits too.
  source_->PlayOneShot(half_);
  // Twice the one-shot's length. Had it run on during the pause, nothing would be left to hear 22
  // frames after UnPause.
  Frames(60);
  EXPECT_TRUE(source_->isPlaying());
  source_->UnPause();
  Frames(22);  // past the rest of the first sound; the one-shot has an eighth of a second left
  EXPECT_TRUE(source_->isPlaying());
  // 32 frames since UnPause are 0.533 seconds, more than the one-shot's half second.
  Frames(10);
  EXPECT_FALSE(source_->isPlaying());
}

TEST_F(AudioSourceTest, AnInactiveSourceDoesNotPlayAndDisablingStopsIt) {
  source_->SetClip(half_);
  source_->loop = true;
  source_->Play();
  source_->gameObject()->SetActive(false);
  EXPECT_FALSE(source_->isPlaying());
  // Play on an inactive object is refused with a log message naming both the object and the clip.
  source_->Play();
  EXPECT_FALSE(source_->isPlaying());
  EXPECT_TRUE(log_.Contains("AudioSource on 'Speaker' is not active; 'half' does not play"));

  source_->playOnAwake = true;
  // With playOnAwake set, activation starts the clip by itself; no Play call follows.
  source_->gameObject()->SetActive(true);
  EXPECT_TRUE(source_->isPlaying());
  // The source is destroyed while its looping sound is playing, which must not log an error.
  engine::DestroyImmediate(source_->gameObject());
  EXPECT_EQ(log_.Count(engine::LogLevel::Error), 0u);
}

}  // namespace

namespace {

// SDL picks its audio driver from the environment; the dummy driver plays into nothing at the
// speed of real time, with no sound card needed.
class ScopedAudioDriver {
 public:
  explicit ScopedAudioDriver(const char* driver) {
    // The old value is copied into a string because the pointer from getenv may no longer be valid
    // after setenv.
    if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old;
    setenv("SDL_AUDIODRIVER", driver, 1);
  }
  ~ScopedAudioDriver() {
    // A variable that was unset or empty before is removed again.
    if (old_.empty()) {
      unsetenv("SDL_AUDIODRIVER");
    } else {
      setenv("SDL_AUDIODRIVER", old_.c_str(), 1);
    }
  }

 private:
  std::string old_;
};

// Binary mode and an explicit length write the bytes as given, zeros included, and truncation
// replaces what the file held.
void WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Waits up to `seconds` of real time for `done`.
template <typename Done>
bool WaitFor(double seconds, Done done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The condition is tested before the deadline, so even a wait of zero seconds looks once. The
  // steady clock keeps the limit independent of changes to the system time.
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(SdlAudioDevice, PlaysThroughSdlAudioOrSaysWhyItCannot) {
  engine::LogCapture log;
  {
    // Declared before the device, so it is destroyed after it. The block ends both before the next
    // driver is chosen.
    ScopedAudioDriver driver("dummy");
    std::string why;
    auto device = engine::OpenSdlAudioDevice(why);
    ASSERT_NE(device, nullptr) << why;
    EXPECT_EQ(device->Name(), "SDL audio");
    auto click = AudioClip::Load(kSounds / "click.wav");
    ASSERT_NE(click, nullptr);
    // The click lasts about 0.07 seconds; looping keeps it from ending by itself between these
    // checks.
    const engine::VoiceId voice = device->Play(*click, 0.5f, true);
    EXPECT_NE(voice, 0u);
    EXPECT_TRUE(device->IsPlaying(voice));
    device->SetPaused(voice, true);
    EXPECT_TRUE(device->IsPlaying(voice));
    device->SetPaused(voice, false);
    device->SetVolume(voice, 0.25f);
    device->Stop(voice);
    EXPECT_FALSE(device->IsPlaying(voice));
    // A one-shot sound ends by itself once the output has played it.
    const engine::VoiceId once = device->Play(*click, 1.0f, false);
    ASSERT_NE(once, 0u);
    EXPECT_GT(once, voice);
    // The ten extra seconds allow for a slow machine; the wait returns as soon as the voice ends.
    EXPECT_TRUE(WaitFor(10.0 + click->seconds(), [&] { return !device->IsPlaying(once); }));
    // Paused, it holds where it is for as long as it stays paused.
    const engine::VoiceId held = device->Play(*click, 1.0f, false);
    device->SetPaused(held, true);
    // Three times the clip's length is ample for an unpaused voice to finish, so still playing
    // means it was held.
    std::this_thread::sleep_for(std::chrono::duration<double>(3 * click->seconds()));
    EXPECT_TRUE(device->IsPlaying(held));
    device->SetPaused(held, false);
    EXPECT_TRUE(WaitFor(10.0 + click->seconds(), [&] { return !device->IsPlaying(held); }));
    // A clip without a file is left silent, once reported.
    EXPECT_EQ(device->Play(*AudioClip::Silent("placeholder", 1.0), 1.0f, false), 0u);
    EXPECT_EQ(device->Play(*AudioClip::Silent("placeholder", 1.0), 1.0f, false), 0u);
    EXPECT_EQ(log.Count("Audio: the clip 'placeholder' has no file to play"), 1u);
  }
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
  ScopedAudioDriver missing("no-such-driver");
  std::string why;
  EXPECT_EQ(engine::OpenSdlAudioDevice(why), nullptr);
  EXPECT_FALSE(why.empty());
}

TEST(SdlAudioDevice, PlaysAHundredTwentyEightSoundsAtOnceAndDropsTheNext) {
  ScopedAudioDriver driver("dummy");
  std::string why;
  auto device = engine::OpenSdlAudioDevice(why);
  ASSERT_NE(device, nullptr) << why;
  auto music = AudioClip::Load(kSounds / "bgm.wav");
  ASSERT_NE(music, nullptr);
  std::vector<engine::VoiceId> voices;
  // Looping voices do not finish, so none frees its place before the count reaches 128.
  for (int i = 0; i < 128; ++i) voices.push_back(device->Play(*music, 0.01f, true));
  EXPECT_EQ(std::count(voices.begin(), voices.end(), engine::VoiceId{0}), 0);
  EXPECT_EQ(device->Play(*music, 1.0f, true), 0u);
  device->Stop(voices[5]);
  const engine::VoiceId next = device->Play(*music, 1.0f, true);
  EXPECT_GT(next, voices.back());  // a freed voice plays on under a new id
  EXPECT_FALSE(device->IsPlaying(voices[5]));
  device->StopAll();
  EXPECT_FALSE(device->IsPlaying(next));
  EXPECT_FALSE(device->IsPlaying(voices[0]));
  EXPECT_NE(device->Play(*music, 1.0f, false), 0u);
}

TEST(SdlAudioDevice, AnyWavLayoutPlaysAndAFileThatCannotBeDecodedIsReportedOnce) {
  engine::LogCapture log;
  // The process id keeps test runs going on at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / ("pulsegym_sdl_audio_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  ScopedAudioDriver driver("dummy");
  std::string why;
  auto device = engine::OpenSdlAudioDevice(why);
  ASSERT_NE(device, nullptr) << why;
  // Other rates and channel counts than the output's are converted when first played.
  for (auto [rate, channels] : {std::pair{8000, 1}, std::pair{48000, 2}, std::pair{11025, 2}}) {
    const auto file = folder / ("tone_" + std::to_string(rate) + "_" + std::to_string(channels) + ".wav");
    // A tenth of a second of sound: 800 samples at 8000 mono, 9600 at 48000 stereo.
    ASSERT_TRUE(engine::WriteWav16(
        file, std::vector<std::int16_t>(static_cast<std::size_t>(rate * channels / 10), 500), rate,
        channels));
    auto clip = AudioClip::Load(file);
    ASSERT_NE(clip, nullptr);
    EXPECT_NE(device->Play(*clip, 1.0f, false), 0u) << file;
  }
  // Headers that read well at load time, then bytes the device cannot decode: silent, said once.
  const auto damaged = folder / "damaged.wav";
  const auto ogg = folder / "music.ogg";
  std::vector<std::shared_ptr<AudioClip>> clips;
  for (const auto& file : {damaged, ogg}) {
    // Both files start as valid WAV data, the .ogg one too, so that Load accepts them. The bytes
    // are replaced only afterwards, which leaves the failure to Play.
    ASSERT_TRUE(engine::WriteWav16(file, std::vector<std::int16_t>(100, 1), 22050, 1));
    clips.push_back(AudioClip::Load(file));
    ASSERT_NE(clips.back(), nullptr);
  }
  // The sv suffix keeps the length of the literal; as a plain C string it would end at the first
  // zero byte.
  WriteBytes(damaged, "RIFF\x10\0\0\0WAVEjunkjunkjunk"sv);
  WriteBytes(ogg, "OggS\0\x02junkjunkjunkjunk"sv);
  // The second round must fail as quietly as it returns 0: each file's message is still counted
  // once below.
  for (int i = 0; i < 2; ++i) {
    for (const auto& clip : clips) EXPECT_EQ(device->Play(*clip, 1.0f, false), 0u);
  }
  EXPECT_EQ(log.Count("Audio: cannot decode " + damaged.string() + ": "), 1u);
  EXPECT_EQ(log.Count("Audio: cannot decode " + ogg.string() + ": "), 1u);
  EXPECT_EQ(log.Count("Audio: no Ogg support: "), 1u);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
  device.reset();
  std::filesystem::remove_all(folder);
}

}  // namespace
