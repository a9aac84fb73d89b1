#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Device.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/WindowRunner.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/res/Resources.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "game/audio/SettingsMgr.h"
#include "game/audio/SoundMgr.h"
#include "game/audio/SoundNames.h"
#include "game/economy/PersonData.h"
#include "game/economy/PersonMgr.h"
#include "game/app/GameHost.h"
#include "game/frame/Send.h"
#include "game/screens/CollectWindow.h"
#include "game/screens/MainWindow.h"
#include "game/windows/WindowMgr.h"
#include "support/GameRunFixture.h"

namespace {

class SoundTest : public GameRunFixture {
 protected:
  void SetUp() override {
    GameRunFixture::SetUp();
    if (HasFatalFailure()) return;
    engine::Resources::SetRoot(std::filesystem::path(PULSEGYM_SOURCE_DIR) / "resources");
    engine::Haptics::ClearRecord();
  }

  static SoundMgr& Sound() { return *SoundMgr::Instance(); }
  static int PlayingSources() {
    int playing = 0;
    for (engine::AudioSource* s : Sound().sourcesList) playing += s->isPlaying() ? 1 : 0;
    return playing;
  }
};

TEST_F(SoundTest, FirstRunStoresBothSwitchesOnAndSetsTheDeviceUp) {
  EXPECT_FALSE(engine::Prefs::HasKey("OpenMusic"));
  Boot();
  EXPECT_TRUE(SettingsMgr::Instance().OpenMusic());
  EXPECT_TRUE(SettingsMgr::Instance().OpenVibration());
  EXPECT_EQ(engine::Prefs::GetInt("OpenMusic", -1), 1);
  EXPECT_EQ(engine::Prefs::GetInt("OpenVirate", -1), 1);
  EXPECT_EQ(engine::Device::SleepTimeout(), engine::Device::kNeverSleep);
  EXPECT_TRUE(engine::Device::RunInBackground());

  // The sound objects hang under the launch object, the music source looping.
  SoundMgr& sound = Sound();
  ASSERT_NE(sound.bgSource, nullptr);
  EXPECT_EQ(sound.bgSource->gameObject()->name(), "musicBg");
  EXPECT_EQ(sound.bgSource->transform()->parent(), sound.transform());
  EXPECT_TRUE(sound.bgSource->loop);
  ASSERT_NE(sound.soundGo, nullptr);
  EXPECT_EQ(sound.soundGo->name(), "soundGo");
  EXPECT_FALSE(sound.bgSource->mute());
}

TEST_F(SoundTest, SwitchesFollowTheirMessagesAndAreStoredAtOnce) {
  Boot();
  Send::SendMsg(SendType::MusicStateChange, Payload{false});
  Send::SendMsg(SendType::VibrationStateChange, Payload{false});
  EXPECT_FALSE(SettingsMgr::Instance().openMusic);
  EXPECT_FALSE(SettingsMgr::Instance().openVibration);
  EXPECT_EQ(engine::Prefs::GetInt("OpenMusic", -1), 0);
  EXPECT_EQ(engine::Prefs::GetInt("OpenVirate", -1), 0);
  EXPECT_TRUE(Sound().bgSource->mute());

  Send::SendMsg(SendType::MusicStateChange, Payload{true});
  EXPECT_FALSE(Sound().bgSource->mute());
  EXPECT_EQ(engine::Prefs::GetInt("OpenMusic", -1), 1);

  // Setting a property stores it without a message.
  SettingsMgr::Instance().SetOpenVibration(true);
  EXPECT_EQ(engine::Prefs::GetInt("OpenVirate", -1), 1);
}

TEST_F(SoundTest, MusicOffSurvivesARestartAndSilencesEffects) {
  Boot();
  Send::SendMsg(SendType::MusicStateChange, Payload{false});
  Host().Restart();
  Host().Frames(3);
  EXPECT_FALSE(SettingsMgr::Instance().OpenMusic());
  EXPECT_TRUE(Sound().bgSource->mute());

  Sound().PlayAudio("click");
  EXPECT_EQ(PlayingSources(), 0);
  EXPECT_FALSE(Sound().GetAudioSource()->isPlaying());
}

TEST_F(SoundTest, VibrationPlaysOnlyWhileSwitchedOn) {
  Boot();
  SettingsMgr::Instance().PlayVibrate(engine::HapticType::Failure);
  EXPECT_EQ(engine::Haptics::Played(), (std::vector<engine::HapticType>{engine::HapticType::Failure}));
  Send::SendMsg(SendType::VibrationStateChange, Payload{false});
  SettingsMgr::Instance().PlayVibrate(engine::HapticType::Failure);
  EXPECT_EQ(engine::Haptics::Played().size(), 1u);
}

TEST_F(SoundTest, OneShotSourcesGrowToTheBusiestMomentAndAreReused) {
  Boot();
  for (int i = 0; i < 3; ++i) Sound().PlayAudio("click");
  ASSERT_EQ(Sound().sourcesList.size(), 3u);
  EXPECT_EQ(PlayingSources(), 3);
  engine::AudioSource* first = Sound().sourcesList.front();

  Host().Frames(30);  // the click is far shorter than half a second
  EXPECT_EQ(PlayingSources(), 0);
  Sound().PlayAudio("collect");
  EXPECT_EQ(Sound().sourcesList.size(), 3u);
  EXPECT_TRUE(first->isPlaying());
  EXPECT_EQ(Sound().GetAudioSource(), Sound().sourcesList[1]);
}

TEST_F(SoundTest, MissingClipIsLoggedOnceAndPlaysNothing) {
  Boot();
  Host().Frames(120);  // the music loop of the game is playing by now
  const std::shared_ptr<const engine::AudioClip> music = Sound().bgSource->clip();
  ASSERT_NE(music, nullptr);
  Sound().PlayAudio("no_such_sound");
  Sound().PlayAudio("no_such_sound");
  Sound().PlayBgMusic("no_such_sound");
  EXPECT_EQ(Sound().GetClip("no_such_sound"), nullptr);
  EXPECT_EQ(log_.Count("Failed Load_Music from Sound/no_such_sound"), 1u);
  EXPECT_EQ(PlayingSources(), 0);
  Host().Frames(70);
  EXPECT_EQ(Sound().bgSource->clip(), music);
  EXPECT_TRUE(Sound().bgSource->isPlaying());
  EXPECT_FLOAT_EQ(Sound().bgSource->volume(), 1.0f);
}

TEST_F(SoundTest, TheMusicLoopStartsWithTheGameFadingIn) {
  Boot();
  engine::AudioSource* bg = Sound().bgSource;
  // The fade-out of what played before (nothing) comes first: a second of quiet.
  Host().Frames(27);
  EXPECT_FALSE(bg->isPlaying());
  EXPECT_NEAR(bg->volume(), 0.5f, 0.03f);
  Host().Frames(34);
  ASSERT_TRUE(bg->isPlaying());
  EXPECT_EQ(bg->clip()->name(), "bgm");
  EXPECT_TRUE(bg->loop);
  EXPECT_NEAR(Sound().GetMusicLength(), 8.0f, 0.01f);
  EXPECT_LT(bg->volume(), 0.05f);
  Host().Frames(120);
  EXPECT_FLOAT_EQ(bg->volume(), 1.0f);
  Host().Frames(600);  // past the end of the clip: it loops
  EXPECT_TRUE(bg->isPlaying());

  // Asked for again, it fades out, starts over and fades back in; a request during the fade takes over.
  Sound().PlayBgMusic("bgm");
  Host().Frames(30);
  EXPECT_NEAR(bg->volume(), 0.5f, 0.02f);
  Sound().PlayBgMusic("bgm");
  Host().Frames(200);
  EXPECT_FLOAT_EQ(bg->volume(), 1.0f);
  EXPECT_TRUE(bg->isPlaying());

  Sound().SetMusicVol(0.4f, false);
  EXPECT_FLOAT_EQ(bg->volume(), 0.4f);
  Sound().SetMusicVol(0.4f, true);
  EXPECT_FLOAT_EQ(bg->volume(), 0.0f);
  Sound().SetSoundVo(0.3f, false);
  EXPECT_FLOAT_EQ(Sound().soundSource->volume(), 0.3f);

  // Music switched off keeps it playing, silently.
  Send::SendMsg(SendType::MusicStateChange, Payload{false});
  Host().Frames(600);
  EXPECT_TRUE(bg->isPlaying());
  EXPECT_TRUE(bg->mute());
}

TEST_F(SoundTest, TheMusicHoldsWhileTheGameIsAwayAndGoesOnWhenItIsBack) {
  Boot();
  Host().Frames(200);
  engine::AudioSource* bg = Sound().bgSource;
  ASSERT_TRUE(bg->isPlaying());
  App().SetFocus(false);
  EXPECT_TRUE(bg->isPaused());
  Host().Frames(600);
  EXPECT_TRUE(bg->isPlaying()) << "held, not stopped";
  App().SetFocus(true);
  EXPECT_FALSE(bg->isPaused());
  EXPECT_TRUE(bg->isPlaying());
  // Coming back does not start the loop again from the top.
  EXPECT_FALSE(engine::Tweens::IsTweening(bg));

  // Off from the last run: the loop starts muted and stays so until switched on.
  Send::SendMsg(SendType::MusicStateChange, Payload{false});
  Host().Restart();
  Host().Frames(200);
  bg = Sound().bgSource;
  EXPECT_TRUE(bg->isPlaying());
  EXPECT_TRUE(bg->mute());
  Send::SendMsg(SendType::MusicStateChange, Payload{true});
  EXPECT_FALSE(bg->mute());
}

TEST_F(SoundTest, ANewDayRingsItsSoundWhileTheSwitchIsOn) {
  Boot();
  PersonData* person = PersonMgr::Instance().GetPersonData(0);
  Send::SendMsg(SendType::DayUp, Payload{person});
  ASSERT_EQ(PlayingSources(), 1);
  ASSERT_EQ(Sound().clips.count("dayup"), 1u);
  EXPECT_NE(Sound().clips.at("dayup"), nullptr);
  Host().Frames(90);
  Send::SendMsg(SendType::MusicStateChange, Payload{false});
  Send::SendMsg(SendType::DayUp, Payload{person});
  EXPECT_EQ(PlayingSources(), 0);
}

TEST_F(SoundTest, EverySoundTheGameNamesShips) {
  Boot();
  for (const char* name :
       {SoundNames::kMusic, SoundNames::kClick, SoundNames::kTap, SoundNames::kBuy, SoundNames::kFail,
        SoundNames::kDayUp, SoundNames::kCollect, SoundNames::kClaim, SoundNames::kCelebrate}) {
    const std::shared_ptr<const engine::AudioClip> clip = Sound().GetClip(name);
    ASSERT_NE(clip, nullptr) << name;
    EXPECT_GT(clip->length(), 0.05f) << name;
    // Effects are short enough to overlap a tap rhythm; only the music is long.
    if (std::string(name) != SoundNames::kMusic) {
      EXPECT_LT(clip->length(), 2.0f) << name;
    }
  }
  EXPECT_EQ(log_.Count(engine::LogLevel::Error), 0u);
}

TEST_F(SoundTest, EveryClickSoundATemplateNamesShips) {
  Boot();
  const std::filesystem::path root = std::filesystem::path(PULSEGYM_SOURCE_DIR) / "resources";
  const std::regex named("\"clickSound\"\\s*:\\s*\"([^\"]*)\"");
  std::set<std::string> sounds;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::sregex_iterator it(text.begin(), text.end(), named), end; it != end; ++it) {
      sounds.insert((*it)[1].str());
    }
  }
  // The energy button taps, the claim buttons ring, the rest click.
  EXPECT_TRUE(sounds.contains("tap"));
  EXPECT_TRUE(sounds.contains("claim"));
  EXPECT_TRUE(sounds.contains("click"));
  for (const std::string& name : sounds) EXPECT_NE(Sound().GetClip(name), nullptr) << name;
}

TEST_F(SoundTest, TheCollectNoticeChimesAsItAppears) {
  Boot();
  CollectWindow::Show();
  Host().Advance(1.0);
  ASSERT_TRUE(WindowMgr::Instance().IsOpen("CollectWindow"));
  EXPECT_EQ(Sound().lastAudio, "collect");
}

TEST_F(SoundTest, AButtonNamingAClickSoundPlaysItThroughTheSoundManager) {
  Boot();
  auto* object = engine::GameObject::Create("Btn");
  auto* button = object->AddComponent<engine::Button>();
  button->clickSound = "click";
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  button->Press();
  EXPECT_EQ(clicks, 1);
  ASSERT_EQ(Sound().sourcesList.size(), 1u);
  EXPECT_TRUE(Sound().sourcesList.front()->isPlaying());

  // With the music switch off the click is silent, the button still works.
  Host().Frames(30);
  Send::SendMsg(SendType::MusicStateChange, Payload{false});
  button->Press();
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(PlayingSources(), 0);
}

}  // namespace

// ---- what reaches the speakers ------------------------------------------------------------------

namespace {

// Sets an environment variable for the scope of a test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    had_ = std::getenv(name) != nullptr;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// Plays the player's part on the wall clock of a window run: taps the energy button, switches the
// music off, taps again, and closes the game.
class SoundScript final : public engine::Component {
 public:
  static constexpr double kFirstTap = 0.4;
  static constexpr double kMusicOff = 3.2;
  static constexpr double kSilentTap = 3.6;
  static constexpr double kQuit = 4.6;

  void Update() override {
    const double before = elapsed_;
    elapsed_ += engine::Time::UnscaledDeltaTime();
    if (Crossed(before, kFirstTap)) TapEnergy();
    if (Crossed(before, kMusicOff)) Send::SendMsg(SendType::MusicStateChange, Payload{false});
    if (Crossed(before, kSilentTap)) TapEnergy();
    if (Crossed(before, kQuit)) engine::Application::Current()->RequestQuit();
  }
  int taps = 0;

 private:
  bool Crossed(double before, double at) const { return before < at && elapsed_ >= at; }
  void TapEnergy() {
    MainWindow* main = MainWindow::Instance();
    if (!main || !main->btnEnergy) return;
    const std::optional<engine::Rect> rect = engine::EventSystem::ScreenRect(*main->btnEnergy->gameObject());
    if (!rect) return;
    // What lies on top at that point takes the tap, as under a finger: the guide's copy of the
    // button on a first start, which sounds the same.
    engine::EventSystem::Current()->Tap({rect->x + rect->width / 2.0f, rect->y + rect->height / 2.0f});
    ++taps;
  }

  double elapsed_ = 0.0;
};

// The loudness of the mixed output in 10 ms windows: 44100 Hz, 16-bit, two channels.
std::vector<double> Envelope(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  constexpr std::size_t kFrame = 4;
  constexpr std::size_t kWindow = 441;
  std::vector<double> envelope;
  const std::size_t frames = bytes.size() / kFrame;
  for (std::size_t start = 0; start + kWindow <= frames; start += kWindow) {
    double sum = 0.0;
    for (std::size_t f = start; f < start + kWindow; ++f) {
      std::int16_t left = 0;
      std::int16_t right = 0;
      std::memcpy(&left, &bytes[f * kFrame], 2);
      std::memcpy(&right, &bytes[f * kFrame + 2], 2);
      sum += static_cast<double>(left) * left + static_cast<double>(right) * right;
    }
    envelope.push_back(std::sqrt(sum / (2.0 * kWindow)) / 32768.0);
  }
  return envelope;
}

// Runs of windows that are sounding (true) or silent (false), in order, in windows of 10 ms.
std::vector<std::pair<bool, int>> Runs(const std::vector<double>& envelope) {
  std::vector<std::pair<bool, int>> runs;
  for (double level : envelope) {
    const bool sounding = level > 1e-4;
    if (runs.empty() || runs.back().first != sounding) runs.emplace_back(sounding, 0);
    ++runs.back().second;
  }
  return runs;
}

// The SDL disk driver writes the mixed output to a file, paced as speakers would play it: what
// the game would have made heard. Played in a window run on the wall clock, with the game's own
// sounds.
TEST(SoundOutput, TheMusicAndATapReachTheOutputAndMusicOffSilencesThem) {
  const std::filesystem::path out =
      std::filesystem::path(::testing::TempDir()) / ("pulsegym_audio_" + std::to_string(::getpid()) + ".raw");
  std::filesystem::remove(out);
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv file("SDL_DISKAUDIOFILE", out.string());
  engine::Resources::SetRoot(std::filesystem::path(PULSEGYM_SOURCE_DIR) / "resources");
  engine::Clock::Set(engine::DateTime::FromParts(2026, 12, 23, 10, 0, 0));
  engine::LogCapture log;
  SoundScript* script = nullptr;
  {
    GameOptions options;
    options.headless = false;
    options.logToStderr = false;
    GameHost host(options);
    engine::WindowRunner window(host.App());
    // Off screen: a real window on a shared display may lose its focus to another program's, and
    // then the music rightly holds still.
    engine::WindowOptions windowOptions;
    windowOptions.offscreen = true;
    ASSERT_TRUE(window.Open(windowOptions));
    host.Boot();
    script = engine::GameObject::Create("SoundScript")->AddComponent<SoundScript>();
    window.Run(SoundScript::kQuit + 2.0);
    EXPECT_EQ(engine::AudioSystem::Current()->Device().Name(), "SDL audio");
    EXPECT_EQ(script->taps, 2);
    host.Quit();
  }
  engine::Clock::Reset();
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);

  const std::vector<std::pair<bool, int>> runs = Runs(Envelope(out));
  std::string shape;
  for (const auto& [sounding, length] : runs)
    shape += (sounding ? "+" : "-") + std::to_string(length * 10) + " ";
  SCOPED_TRACE("output, in ms of sound (+) and silence (-): " + shape);
  // Leading silence while the device warms up, then the tap: short, alone, before any music.
  std::size_t i = runs.size() > 0 && !runs[0].first ? 1 : 0;
  ASSERT_LT(i + 3, runs.size());
  EXPECT_TRUE(runs[i].first);
  EXPECT_LE(runs[i].second * 10, 200) << "the tap is a short sound";
  EXPECT_GE(runs[i + 1].second * 10, 200) << "a pause before the music fades in";
  // The music, without a gap, until it is switched off (about two seconds of it).
  ASSERT_TRUE(runs[i + 2].first);
  EXPECT_GE(runs[i + 2].second * 10, 1500);
  // Switched off: the loop goes quiet and the second tap stays silent to the end of the run.
  EXPECT_EQ(runs.size(), i + 4) << "nothing sounds after the music is switched off";
  EXPECT_GE(runs.back().second * 10, 800);
  std::filesystem::remove(out);
}

}  // namespace
