#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Device.h"
#include "engine/platform/Haptics.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/res/Resources.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "game/audio/SettingsMgr.h"
#include "game/audio/SoundMgr.h"
#include "game/audio/SoundNames.h"
#include "game/economy/PersonData.h"
#include "game/economy/PersonMgr.h"
#include "game/frame/Send.h"
#include "support/GameRunFixture.h"

namespace {

class SoundTest : public GameRunFixture {
 protected:
  void SetUp() override {
    GameRunFixture::SetUp();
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
