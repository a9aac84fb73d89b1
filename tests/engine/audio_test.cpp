#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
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

namespace {

const std::filesystem::path kSounds = std::filesystem::path(PULSEGYM_SOURCE_DIR) / "resources" / "Sound";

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
  EXPECT_EQ(info->frames, 44100);

  // A data chunk that claims more than the file holds counts what is there.
  std::vector<std::uint8_t> cut = Wav(1000, 1000, 1);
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
  const std::vector<Case> cases = {
      {{}, "not a RIFF/WAVE file"},
      {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, "not a RIFF/WAVE file"},
      {compressed, "a compressed WAV format that cannot be played"},
      {noFormat, "the data chunk comes before the format chunk"},
  };
  for (const Case& c : cases) {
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
  EXPECT_TRUE(log.Contains("CMakeLists.txt: is neither a WAV nor an Ogg file"));
}

class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.BeginRun();
    source_ = engine::GameObject::Create("Speaker")->AddComponent<AudioSource>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) app_.Step();
  }

  engine::LogCapture log_;
  engine::Application app_;
  AudioSource* source_ = nullptr;
  std::shared_ptr<AudioClip> half_ = AudioClip::Silent("half", 0.5);
};

TEST_F(AudioSourceTest, HeadlessPlaysSilentlyButKeepsTime) {
  EXPECT_EQ(engine::AudioSystem::Current()->Device().Name(), "silent");
  source_->SetClip(half_);
  EXPECT_FALSE(source_->isPlaying());
  source_->Play();
  EXPECT_TRUE(source_->isPlaying());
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
  Frames(120);
  EXPECT_TRUE(source_->isPlaying());
  source_->Stop();
  EXPECT_FALSE(source_->isPlaying());
}

TEST_F(AudioSourceTest, OneShotsOverlayAndMuteKeepsPlaying) {
  source_->PlayOneShot(half_);
  source_->PlayOneShot(AudioClip::Silent("long", 2.0));
  source_->SetVolume(3.0f);
  EXPECT_EQ(source_->volume(), 1.0f);
  source_->SetMute(true);
  Frames(60);
  EXPECT_TRUE(source_->isPlaying());  // the long one, silently
  Frames(61);
  EXPECT_FALSE(source_->isPlaying());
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
  Frames(60);
  EXPECT_TRUE(source_->isPlaying());
  source_->UnPause();
  Frames(22);  // past the rest of the first sound; the one-shot has an eighth of a second left
  EXPECT_TRUE(source_->isPlaying());
  Frames(10);
  EXPECT_FALSE(source_->isPlaying());
}

TEST_F(AudioSourceTest, AnInactiveSourceDoesNotPlayAndDisablingStopsIt) {
  source_->SetClip(half_);
  source_->loop = true;
  source_->Play();
  source_->gameObject()->SetActive(false);
  EXPECT_FALSE(source_->isPlaying());
  source_->Play();
  EXPECT_FALSE(source_->isPlaying());
  EXPECT_TRUE(log_.Contains("AudioSource on 'Speaker' is not active; 'half' does not play"));

  source_->playOnAwake = true;
  source_->gameObject()->SetActive(true);
  EXPECT_TRUE(source_->isPlaying());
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
    if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old;
    setenv("SDL_AUDIODRIVER", driver, 1);
  }
  ~ScopedAudioDriver() {
    if (old_.empty()) {
      unsetenv("SDL_AUDIODRIVER");
    } else {
      setenv("SDL_AUDIODRIVER", old_.c_str(), 1);
    }
  }

 private:
  std::string old_;
};

TEST(SdlAudioDevice, PlaysThroughTheMixerOrSaysWhyItCannot) {
  engine::LogCapture log;
  {
    ScopedAudioDriver driver("dummy");
    std::string why;
    auto device = engine::OpenSdlAudioDevice(why);
    ASSERT_NE(device, nullptr) << why;
    EXPECT_EQ(device->Name(), "SDL_mixer");
    auto click = AudioClip::Load(kSounds / "click.wav");
    ASSERT_NE(click, nullptr);
    const engine::VoiceId voice = device->Play(*click, 0.5f, true);
    EXPECT_NE(voice, 0u);
    EXPECT_TRUE(device->IsPlaying(voice));
    device->Stop(voice);
    EXPECT_FALSE(device->IsPlaying(voice));
    // A clip without a file is left silent, once reported.
    EXPECT_EQ(device->Play(*AudioClip::Silent("placeholder", 1.0), 1.0f, false), 0u);
    EXPECT_EQ(device->Play(*AudioClip::Silent("placeholder", 1.0), 1.0f, false), 0u);
    EXPECT_EQ(log.Count("Audio: the clip 'placeholder' has no file to play"), 1u);
  }
  ScopedAudioDriver missing("no-such-driver");
  std::string why;
  EXPECT_EQ(engine::OpenSdlAudioDevice(why), nullptr);
  EXPECT_FALSE(why.empty());
}

}  // namespace
