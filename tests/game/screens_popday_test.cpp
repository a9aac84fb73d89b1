/*
 * Plays through the day, rating, settings, collect and completion windows in a simulated game run
 * and checks what they show, pay, save and broadcast. A test brings the run to a state, often by
 * levelling exercises or opening a day directly, presses a window's controls, moves the host's
 * clock forward, then reads gold, open windows and stored values. The game services are reached
 * through shared instances, so the fixture's start and restart decide which state a test sees.
 * Income flows whenever the clock moves, which is why most gold checks take their baseline just
 * before the press and allow a few seconds of income.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/platform/SimulatedAdNetwork.h"
#include "engine/res/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/assets/ObjectPool.h"
#include "game/audio/SettingsMgr.h"
#include "game/economy/CurrencyMgr.h"
#include "game/economy/DayInfo.h"
#include "game/economy/ExerciseData.h"
#include "game/economy/PersonData.h"
#include "game/economy/PersonMgr.h"
#include "game/economy/ToolMgr.h"
#include "game/frame/Send.h"
#include "game/rewards/RewardData.h"
#include "game/rewards/RewardMgr.h"
#include "game/scene/PersonEntity.h"
#include "game/scene/Util.h"
#include "game/screens/CollectWindow.h"
#include "game/screens/CompleteWindow.h"
#include "game/screens/DayWindow.h"
#include "game/screens/GuideWindow.h"
#include "game/screens/RateWindow.h"
#include "game/screens/SettingWindow.h"
#include "game/services/AdMediator.h"
#include "game/services/RateMgr.h"
#include "game/store/LocalDataBuffer.h"
#include "game/store/LocalSave.h"
#include "game/windows/WindowInfo.h"
#include "game/windows/WindowMgr.h"
#include "support/GameRunFixture.h"

namespace {

// Hears the two switch messages of the settings window.
struct SwitchRecorder {
  std::vector<bool> music;
  std::vector<bool> vibration;

  void OnMusic(const Payload& objs) { music.push_back(PayloadAt<bool>(objs, 0, true)); }
  void OnVibration(const Payload& objs) { vibration.push_back(PayloadAt<bool>(objs, 0, true)); }
  // The callbacks hold this object's address, so the recorder must stay where it is until it is
  // destroyed. The pairs registered here have to match the ones the destructor takes off.
  void Listen() {
    Send::RegisterMsg(SendType::MusicStateChange, BroadcastCallBack::Of<&SwitchRecorder::OnMusic>(this));
    Send::RegisterMsg(SendType::VibrationStateChange,
                      BroadcastCallBack::Of<&SwitchRecorder::OnVibration>(this));
  }
  // Without this, the message bus would keep callbacks into a destroyed local. The instance check
  // comes first because the bus may already be gone when a recorder goes out of scope.
  ~SwitchRecorder() {
    if (!Send::HasInstance()) return;
    Send::UnregisterMsg(SendType::MusicStateChange, BroadcastCallBack::Of<&SwitchRecorder::OnMusic>(this));
    Send::UnregisterMsg(SendType::VibrationStateChange,
                        BroadcastCallBack::Of<&SwitchRecorder::OnVibration>(this));
  }
};

// Shared ground for the window tests: a booted run plus helpers that find controls by path, press
// them and bring person 0 to a given day. The helpers that return a value use EXPECT, since the
// ASSERT macros can only be used in functions returning void.
class PopDayTest : public GameRunFixture {
 protected:
  void SetUp() override {
    GameRunFixture::SetUp();
    // A fatal failure in the base setup returns only from that function, so it has to be tested
    // here before booting on a half-built fixture.
    if (HasFatalFailure()) return;
    Boot(5);
  }

  static bool IsOpen(const std::string& name) { return WindowMgr::Instance().IsOpen(name); }
  static PersonData& Person(int id) { return *PersonMgr::Instance().GetPersonData(id); }
  static double Gold() { return CurrencyMgr::Instance().Gold(); }
  static engine::SimulatedAdNetwork& Network() { return *engine::SimulatedAdNetwork::Current(); }

  // A missing control is reported with its path but does not stop the test, so callers have to
  // handle the null that comes back.
  template <typename T>
  static T* Control(const engine::Component* window, std::string_view path) {
    T* control = Util::GetChildControl<T>(window, path);
    EXPECT_NE(control, nullptr) << path;
    return control;
  }
  static std::string TextOf(const engine::Component* window, std::string_view path) {
    engine::Text* text = Control<engine::Text>(window, path);
    return text ? text->text : "";
  }
  static std::string SpriteOf(const engine::Component* window, std::string_view path) {
    engine::Image* image = Control<engine::Image>(window, path);
    // Both a missing image and an image without a sprite give an empty name; only the missing
    // image is reported as a failure.
    return image && image->sprite ? image->sprite->name : "";
  }
  static void Press(const engine::Component* window, std::string_view path) {
    if (engine::Button* button = Control<engine::Button>(window, path)) button->Press();
  }
  // Seconds for a window's opening animation to finish.
  static float OpenSeconds(const BaseWindow* window) {
    const WindowInfo* info = window->GetComponent<WindowInfo>();
    return info ? info->animTime : 0.0f;
  }

  // Buys person 0 up to the second day (25 levels of warm-up), which opens the day window.
  DayWindow* ReachDayTwo() {
    // The levels go through the normal purchase route, so the window opens by itself here, whereas
    // ShowDay sets the day and opens it by hand.
    Person(0).GetExerciseData(ExercisesType::WarmUp)->LevelUp(25);
    EXPECT_EQ(Person(0).CurrentDayInfo().CurrentDay(), 2);
    DayWindow* window = DayWindow::Instance();
    EXPECT_NE(window, nullptr);
    // Long enough for the window to appear and the figure to finish its blend.
    Host().Advance(1.5);
    return window;
  }

  void MakeVideoReady() {
    // Takes two seconds of game time, during which income arrives. Tests that measure a payment
    // therefore call this before noting the gold.
    Network().SetRewardedAvailable(true);
    Host().Advance(2.0);
    ASSERT_TRUE(AdMediator::Instance().IsReadyReward());
  }

  // Completes every guide step on screen, as the player would by tapping its copy.
  static void FinishShownGuideSteps() {
    GuideWindow* guide = GuideWindow::Instance();
    ASSERT_NE(guide, nullptr);
    // The limit of ten taps keeps a guide that never ends from hanging the test; the check after
    // the loop then reports it.
    for (int step = 0; step < 10 && guide->isGuiding; ++step) guide->OnBtnTarget();
    ASSERT_FALSE(guide->isGuiding);
  }

  // Opens the day window of person 0 for `day`, as reaching it does, and lets it appear.
  DayWindow* ShowDay(int day) {
    DayInfo& info = Person(0).CurrentDayInfo();
    // Sets the day without buying levels, so the person's progress and income stay what they were.
    // This makes late days such as 12 cheap to reach.
    info.SetCurrentDay(day);
    DayWindow* window = DayWindow::Instance();
    EXPECT_NE(window, nullptr);
    if (!window) return nullptr;
    window->Open(info);
    Host().Advance(1.0);
    return window;
  }

  static float Spins() { return RewardMgr::Instance().GetRewardData(RewardType::Spin)->RewardValue(); }
};

// ---- the day window -----------------------------------------------------------------------------

TEST(DayWindowRule, RewardSecondsFallAsTheDaysGoBy) {
  const struct {
    int day;
    // The expected seconds drop from 80 to 55, 40 and 25, then stay at 25. Days 10 and 60 check
    // that the fall really stops there and does not run on towards zero.
    int seconds;
  } cases[] = {{1, 80}, {2, 80}, {3, 55}, {4, 40}, {5, 25}, {10, 25}, {60, 25}};
  for (const auto& c : cases) EXPECT_EQ(DayWindow::RewardSeconds(c.day), c.seconds) << "day " << c.day;
}

TEST_F(PopDayTest, ANewDayOpensTheDayWindowWithItsTitleWeightsAndReward) {
  DayWindow* window = ReachDayTwo();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(IsOpen("DayWindow"));
  EXPECT_EQ(TextOf(window, "Title/Text"), "Day 2");
  EXPECT_EQ(TextOf(window, "btn_collect/x2/Text"), "x3");
  const double ips = PersonMgr::Instance().Ips();
  ASSERT_GT(ips, 0.0);
  // Day 2 is worth 80 seconds of income, so at 10 gold per second the card offers 800.
  EXPECT_EQ(window->time, 80);
  EXPECT_DOUBLE_EQ(window->reward, ips * 80);
  EXPECT_EQ(TextOf(window, "energy"), ToolMgr::GetCoinString(ips * 80));
  // Nothing stored yet: the weight before is the starting weight.
  EXPECT_EQ(TextOf(window, "PreDayWeight"), "100.0kg");
  // The weight shown runs from 100 down to 50 kg with progress: 0.1 would read 95.0kg. It is
  // computed from the live progress, so the check does not depend on how much 25 levels add.
  const float progress = Person(0).GetPersonProgress();
  EXPECT_EQ(TextOf(window, "CurDayWeight"), ToolMgr::ToFixed(ToolMgr::Lerp(100.0, 50.0, progress), 1) + "kg");
}

TEST_F(PopDayTest, TheCloseButtonPaysOnceTheAdThreeTimesAndBothShowTheCollectNotice) {
  struct Case {
    bool watchAd;
    int times;
  };
  for (const Case c : {Case{false, 1}, Case{true, DayWindow::AdTimes}}) {
    SCOPED_TRACE(c.watchAd ? "ad" : "close button");
    // The cases need separate runs, because the first one collects the day. The first pass also
    // throws away the run the framework has just set up, so both cases start alike.
    TearDown();
    SetUp();
    DayWindow* window = ReachDayTwo();
    ASSERT_NE(window, nullptr);
    if (c.watchAd) MakeVideoReady();
    // Read after the video is ready and before the press, so the wait for the video does not count
    // as payment.
    const double ips = PersonMgr::Instance().Ips();
    const double before = Gold();
    if (c.watchAd) {
      Press(window, "btn_collect");
      Host().Frames(1);
      ASSERT_TRUE(Network().FinishShowingWatched());
      // The reward arrives a moment after the video ends.
      for (int frame = 0; frame < 60 && IsOpen("DayWindow"); ++frame) Host().Frames(1);
    } else {
      Press(window, "BtnClose");
      Host().Frames(1);
    }
    EXPECT_FALSE(IsOpen("DayWindow"));
    EXPECT_TRUE(IsOpen("CollectWindow"));
    // Income keeps arriving while the test waits; the lump is what is left above it.
    const double income = Gold() - before - ips * 80 * c.times;
    // With 10 gold per second the close button's lump is 800. A rise of 812 leaves 12 as income,
    // inside the allowed 0 to 20; a short payment would make the rest negative.
    EXPECT_GE(income, 0.0);
    EXPECT_LE(income, ips * 2);
    Host().Advance(3.0);
    // Three more seconds give a late second payment time to show. The five seconds of slack cover
    // the income so far but are far below another 80-second lump.
    EXPECT_NEAR(Gold() - before, ips * 80 * c.times, ips * 5) << "paid once only";

    // Opened again by name with no new day, the card pays nothing more.
    WindowMgr::Instance().OpenWindow("DayWindow");
    Host().Advance(1.0);
    ASSERT_NE(DayWindow::Instance(), nullptr);
    const double reopened = Gold();
    Press(DayWindow::Instance(), "BtnClose");
    Host().Advance(1.0);
    EXPECT_LE(Gold() - reopened, ips * 2) << "no day left to pay for";
  }
}

TEST_F(PopDayTest, TheAdButtonDoesNothingWithoutAVideoAndAnUnwatchedVideoPaysNothing) {
  DayWindow* window = ReachDayTwo();
  ASSERT_NE(window, nullptr);
  // The grey picture is what tells the player that no video is ready; the same control is checked
  // again once one is.
  EXPECT_EQ(SpriteOf(window, "btn_collect"), "btn_02_grey");
  const double before = Gold();
  Press(window, "btn_collect");
  Host().Frames(2);
  EXPECT_FALSE(Network().IsShowing());
  EXPECT_TRUE(IsOpen("DayWindow"));

  MakeVideoReady();
  EXPECT_EQ(SpriteOf(window, "btn_collect"), "btn_02") << "the ready video is heard while open";
  Press(window, "btn_collect");
  Host().Frames(1);
  // The video did start, but ending it early must leave the day uncollected: the window stays up
  // and no collect notice appears.
  ASSERT_TRUE(Network().FinishShowingClosedEarly());
  Host().Advance(1.0);
  EXPECT_TRUE(IsOpen("DayWindow"));
  EXPECT_FALSE(IsOpen("CollectWindow"));
  // Getting the video ready and the wait after it take a little over three seconds, so five
  // seconds of income is enough room while an 80-second reward would break the limit.
  EXPECT_LE(Gold() - before, PersonMgr::Instance().Ips() * 5) << "only the income of those seconds";
}

TEST_F(PopDayTest, LeavingByTheBackButtonStillPaysTheDay) {
  DayWindow* window = ReachDayTwo();
  ASSERT_NE(window, nullptr);
  const double before = Gold();
  // The clock does not move between this call and the checks, so the payment and the collect
  // notice have to happen inside the close itself, not at the end of an animation.
  ASSERT_TRUE(WindowMgr::Instance().CloseTopWindow());
  EXPECT_FALSE(IsOpen("DayWindow"));
  EXPECT_GE(Gold() - before, PersonMgr::Instance().Ips() * 80);
  EXPECT_TRUE(IsOpen("CollectWindow"));
}

TEST_F(PopDayTest, TheFigureBlendsToTheNewShapeAndGoesBackToThePoolOnClose) {
  DayWindow* window = ReachDayTwo();
  ASSERT_NE(window, nullptr);
  PersonEntity* entity = window->personEntity.Get();
  ASSERT_NE(entity, nullptr);
  // Kept as a plain pointer because the window drops its own reference on closing, and the checks
  // after that still need to look at the pooled object.
  engine::GameObject* figure = entity->gameObject();
  EXPECT_EQ(figure->transform()->parent(), window->root);
  EXPECT_EQ(figure->transform()->localScale.x, DayWindow::kPreviewScale);
  EXPECT_EQ(figure->layer, DayWindow::kUiLayer);
  ASSERT_NE(entity->Anim(), nullptr);
  EXPECT_TRUE(entity->Anim()->IsInState("idle"));
  // A person this early in their training still blends a good way towards slim.
  ASSERT_LT(Person(0).GetPersonProgress(), DayWindow::kMinBlend);
  // This shows the lower limit at work: the precondition above has progress below kMinBlend, so a
  // blend taken straight from progress would be smaller than the value expected here.
  EXPECT_FLOAT_EQ(entity->Anim()->GetFloat(PersonEntity::kBlend), DayWindow::kMinBlend);

  // Saved before closing, because the levels bought later change the live value. It is compared
  // with the stored weight now and with the next day's weight before further down.
  const float progress = Person(0).GetPersonProgress();
  Press(window, "BtnClose");
  Host().Advance(1.0);
  EXPECT_FALSE(window->personEntity);
  EXPECT_NE(figure->transform()->parent(), window->root);
  EXPECT_FALSE(figure->activeSelf());
  // The layer has to be put back along with the parent, or the next user of the pooled figure
  // would get one still set up for the window.
  EXPECT_EQ(figure->layer, DayWindow::kDefaultLayer);
  EXPECT_FLOAT_EQ(LocalDataBuffer::GetFloat("LastWeight_Id0", -1.0f), progress);

  // The next day shows what this one reached as the weight before.
  Person(0).GetExerciseData(ExercisesType::WarmUp)->LevelUp(15);
  // Together with the 15 levels above this makes 25 more, spread over two exercises, which brings
  // the person to day 3.
  Person(0).GetExerciseData(ExercisesType::Stepper)->LevelUp(10);
  ASSERT_EQ(Person(0).CurrentDayInfo().CurrentDay(), 3);
  Host().Advance(1.0);
  EXPECT_EQ(TextOf(window, "Title/Text"), "Day 3");
  EXPECT_EQ(TextOf(window, "PreDayWeight"), ToolMgr::ToFixed(ToolMgr::Lerp(100.0, 50.0, progress), 1) + "kg");
  EXPECT_EQ(window->time, 55);
}

TEST_F(PopDayTest, OnlyTheFirstPersonsDayWindowAsksForARatingFromDayFour) {
  // Guide steps hold the rating prompt back, so those shown at the start are finished before the
  // cases run.
  FinishShownGuideSteps();
  DayWindow* window = DayWindow::Instance();
  ASSERT_NE(window, nullptr);
  // The first two cases each miss one condition: the right person a day too early, then the right
  // day for another person. The case that does prompt comes last, so the final count of 1 also
  // shows that the earlier ones added nothing.
  const struct {
    int person;
    int day;
    bool prompt;
  } cases[] = {{0, 3, false}, {1, 4, false}, {0, 4, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE("person " + std::to_string(c.person) + " day " + std::to_string(c.day));
    DayInfo& info = Person(c.person).CurrentDayInfo();
    info.SetCurrentDay(c.day);
    window->Open(info);
    Host().Advance(1.0);
    Press(window, "BtnClose");
    Host().Advance(1.0);
    // Day 3 shows the gift guide; a prompt waits until it is done.
    FinishShownGuideSteps();
    Host().Frames(2);
    EXPECT_EQ(IsOpen("RateWindow"), c.prompt);
    WindowMgr::Instance().CloseGroupWindow(0);
  }
  EXPECT_EQ(RateMgr::Instance()->RateCount(), 1);
}

// A day window missed on day 4 asks on day 5, whose close shows the auto-click guide: a prompt
// opened under the guide's mask could not be answered, so it waits for the step to be done.
TEST_F(PopDayTest, TheRatingPromptWaitsUntilNoGuideStepIsShown) {
  FinishShownGuideSteps();
  DayWindow* window = ShowDay(5);
  ASSERT_NE(window, nullptr);
  Press(window, "BtnClose");
  Host().Advance(1.0);
  GuideWindow* guide = GuideWindow::Instance();
  ASSERT_TRUE(guide->isGuiding) << "day 5 shows the auto-click guide";
  EXPECT_FALSE(IsOpen("RateWindow")) << "not under the guide's mask";
  // The request is remembered while the guide runs and is not counted yet; the count goes up only
  // when the window opens.
  EXPECT_TRUE(RateMgr::Instance()->IsPromptWaiting());
  EXPECT_EQ(RateMgr::Instance()->RateCount(), 0);

  FinishShownGuideSteps();
  // The guided button opened its own offer; the prompt comes next, above it, and can be answered.
  Host().Frames(2);
  ASSERT_TRUE(IsOpen("RateWindow"));
  EXPECT_EQ(RateMgr::Instance()->RateCount(), 1);
  RateWindow* rate = RateWindow::Instance();
  ASSERT_NE(rate, nullptr);
  // Lets the prompt finish appearing, so that its button is measured at its resting place.
  Host().Advance(1.0);
  engine::Button* no = Control<engine::Button>(rate, "BtnNo");
  ASSERT_NE(no, nullptr);
  const std::optional<engine::Rect> rect = engine::EventSystem::ScreenRect(*no->gameObject());
  ASSERT_TRUE(rect);
  // Press is called on the button itself, not at a point on the screen, so only this check shows
  // that a tap at its centre would not land on something above it.
  EXPECT_FALSE(engine::EventSystem::Current()->IsCovered(*no->gameObject(), rect->Center()));
  Press(rate, "BtnNo");
  Host().Advance(1.0);
  EXPECT_FALSE(IsOpen("RateWindow"));
  EXPECT_EQ(RateMgr::Instance()->RateCount(), 1) << "opened once";
}

// ---- a day window the run did not live to collect -------------------------------------------------

// The back key while the x3 video plays belongs to the video: the window under it stays, and the
// watched video pays three times.
TEST_F(PopDayTest, TheBackKeyDuringTheDayVideoNeverReachesTheWindow) {
  DayWindow* window = ReachDayTwo();
  ASSERT_NE(window, nullptr);
  MakeVideoReady();
  const double ips = PersonMgr::Instance().Ips();
  const double before = Gold();
  Press(window, "btn_collect");
  Host().Frames(1);
  // Confirms that the video is up before the back key is sent; otherwise the key would test an
  // ordinary close.
  ASSERT_TRUE(Network().IsShowing());
  engine::EventSystem::Current()->PressBack();
  Host().Frames(1);
  EXPECT_TRUE(IsOpen("DayWindow"));
  EXPECT_TRUE(Network().IsShowing());
  EXPECT_LE(Gold() - before, ips * 2) << "nothing paid";

  ASSERT_TRUE(Network().FinishShowingWatched());
  Host().Frames(2);
  // Between the end of the video and its reward the key still waits.
  engine::EventSystem::Current()->PressBack();
  Host().Advance(1.0);
  EXPECT_FALSE(IsOpen("DayWindow"));
  // Tells the triple reward from a single one: at 10 gold per second it expects about 2400, give
  // or take 30, while a close by the back key would have paid 800.
  EXPECT_NEAR(Gold() - before, ips * 80 * DayWindow::AdTimes, ips * 3);
}

// Quitting with the day-12 window up shows it again on the next start; closing it then pays the
// day once and brings the free spin that day grants.
TEST_F(PopDayTest, ADayWindowLeftOpenAtQuitComesBackAndPaysOnce) {
  FinishShownGuideSteps();
  // The reward is a multiple of income per second, so the person is given some levels to earn from
  // before the day is set.
  PersonMgr::Instance().GetPersonData(0)->GetExerciseData(ExercisesType::WarmUp)->LevelUp(5);
  ASSERT_NE(ShowDay(12), nullptr);
  ASSERT_TRUE(IsOpen("DayWindow"));
  // The pending entry holds the number of the day still to be collected, and goes back to 0 once
  // it is paid.
  EXPECT_EQ(LocalDataBuffer::GetInt("DayRewardPendingKey_Id0", 0), 12);

  Host().Restart();
  Host().Frames(5);
  ASSERT_TRUE(IsOpen("DayWindow")) << "the day the player did not collect";
  // Fetched again after the restart, since a pointer from the run before must not be used.
  DayWindow* window = DayWindow::Instance();
  EXPECT_EQ(TextOf(window, "Title/Text"), "Day 12");
  // The spin belongs to closing the window, so showing it again must not have granted one yet.
  EXPECT_EQ(Spins(), 0.0f);
  Host().Advance(1.0);
  const double ips = PersonMgr::Instance().Ips();
  ASSERT_GT(ips, 0.0);
  const double before = Gold();
  Press(window, "BtnClose");
  Host().Advance(1.0);
  // Day 12 is past the point where the reward stops falling, so it pays 25 seconds: 250 at 10 gold
  // per second, with 20 to spare for income.
  EXPECT_NEAR(Gold() - before, ips * 25, ips * 2);
  EXPECT_EQ(Spins(), 1.0f) << "day 12 brings a spin";
  // The fallback of -1 separates an entry written as 0 from one that is not there at all.
  EXPECT_EQ(LocalDataBuffer::GetInt("DayRewardPendingKey_Id0", -1), 0);

  Host().Restart();
  Host().Frames(5);
  EXPECT_FALSE(IsOpen("DayWindow")) << "paid once, shown once";
  EXPECT_EQ(Spins(), 1.0f);
}

// Quitting while the paid window shrinks away: it cannot show again, but what its closing does
// (the day-12 spin) still happens once.
TEST_F(PopDayTest, QuittingWhileThePaidDayWindowClosesStillBringsTheSpinOnce) {
  FinishShownGuideSteps();
  DayWindow* window = ShowDay(12);
  ASSERT_NE(window, nullptr);
  const double before = Gold();
  Press(window, "BtnClose");
  // Read without moving the clock, so the payment has been made while the window is still on its
  // way out. The restart then cuts the closing off at that moment.
  const double paid = Gold();
  EXPECT_GT(paid, before);
  Host().Restart();
  Host().Frames(5);
  EXPECT_FALSE(IsOpen("DayWindow"));
  EXPECT_EQ(Spins(), 1.0f);
  EXPECT_EQ(Gold(), paid) << "paid once";
  EXPECT_EQ(LocalDataBuffer::GetInt("DayRewardPendingKey_Id0", -1), 0);
}

// ---- the rating, settings, collect and completion windows ------------------------------------------

TEST_F(PopDayTest, RatingYesRemembersTheAnswerAndNoOnlyCloses) {
  // The order matters, as both answers are given in the same run: after a yes the answer is
  // remembered, and a later no could not be seen to leave it unset.
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    WindowMgr::Instance().OpenWindow("RateWindow");
    Host().Advance(1.0);
    RateWindow* window = RateWindow::Instance();
    ASSERT_NE(window, nullptr);
    Press(window, yes ? "BtnYes" : "BtnNo");
    Host().Frames(1);
    EXPECT_FALSE(IsOpen("RateWindow"));
    EXPECT_EQ(RateMgr::Instance()->HasRated(), yes);
    EXPECT_EQ(LocalSave::GetBool(RateMgr::HAS_RATING_KEY, false), yes);
  }
}

TEST_F(PopDayTest, SwitchingASettingOffBroadcastsItOnceAndTheSwitchStaysOff) {
  struct Case {
    const char* path;
    bool music;
  };
  for (const Case c :
       {Case{"Root/btnRoot/btnMusic/imgChoose", true}, Case{"Root/btnRoot/btnVibrate/imgChoose", false}}) {
    SCOPED_TRACE(c.path);
    TearDown();
    SetUp();
    WindowMgr::Instance().OpenWindow("SettingWindow");
    Host().Advance(1.0);
    SettingWindow* window = SettingWindow::Instance();
    ASSERT_NE(window, nullptr);
    engine::Toggle* toggle = Control<engine::Toggle>(window, c.path);
    ASSERT_NE(toggle, nullptr);
    // The switch has to start on, or turning it off would change nothing and no message would be
    // due.
    ASSERT_TRUE(toggle->isOn());
    // Created after the new run is up and destroyed at the end of the pass, so it is off the bus
    // before the next case tears that run down.
    SwitchRecorder bus;
    bus.Listen();

    toggle->SetIsOn(false);
    // Comparing the whole list checks both the value and the number of messages: a second false
    // would fail as surely as a true.
    EXPECT_EQ(c.music ? bus.music : bus.vibration, std::vector<bool>{false});
    EXPECT_TRUE((c.music ? bus.vibration : bus.music).empty());
    EXPECT_FALSE(toggle->isOn());
    const SettingsMgr& settings = SettingsMgr::Instance();
    EXPECT_FALSE(c.music ? settings.OpenMusic() : settings.OpenVibration());
    EXPECT_EQ(LocalSave::GetInt(c.music ? "OpenMusic" : "OpenVirate", -1), 0);

    // Closed, the window no longer answers its controls.
    Press(window, "Root/btnClose");
    Host().Advance(1.0);
    EXPECT_FALSE(IsOpen("SettingWindow"));
    // The toggle object outlives the closing and can still be flipped. The count staying at 1
    // shows that the closed window no longer passes its changes on.
    toggle->SetIsOn(true);
    EXPECT_EQ((c.music ? bus.music : bus.vibration).size(), 1u);
  }
}

TEST_F(PopDayTest, TheSettingsWindowShowsTheStoredSwitches) {
  // Sent before the window exists, so the switch can only show this by reading the setting when it
  // opens. Vibration is left alone to show that the two are kept apart.
  Send::SendMsg(SendType::MusicStateChange, Payload{false});
  WindowMgr::Instance().OpenWindow("SettingWindow");
  Host().Advance(1.0);
  SettingWindow* window = SettingWindow::Instance();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(Control<engine::Toggle>(window, "Root/btnRoot/btnMusic/imgChoose")->isOn());
  EXPECT_TRUE(Control<engine::Toggle>(window, "Root/btnRoot/btnVibrate/imgChoose")->isOn());
}

TEST_F(PopDayTest, TheCollectNoticeClosesItselfOneAndAHalfSecondsAfterAppearing) {
  RewardData* energy = RewardMgr::Instance().GetRewardData(RewardType::AddEnergy);
  ASSERT_NE(energy, nullptr);
  energy->AddReward(10);
  ASSERT_TRUE(IsOpen("CollectWindow"));
  CollectWindow* window = CollectWindow::Instance();
  ASSERT_NE(window, nullptr);
  const float appear = OpenSeconds(window);
  // Time is counted from the end of the opening animation. The later steps bring it to 1.05, 1.45
  // and 1.60 seconds, so the two last checks stand on either side of the 1.5-second limit.
  Host().Advance(appear + 0.05);
  ASSERT_NE(window->psCollect.Get(), nullptr);
  EXPECT_TRUE(window->psCollect->isPlaying());

  // A second collect while it shows does not make it stay longer.
  Host().Advance(1.0);
  // If this call started the wait again at 1.05 seconds, the notice would last until about 2.55
  // and the final check would find it open.
  PersonMgr::Instance().seams.openCollectWindow();
  Host().Advance(0.4);
  EXPECT_TRUE(IsOpen("CollectWindow"));
  Host().Advance(0.15);
  EXPECT_FALSE(IsOpen("CollectWindow"));
}

TEST_F(PopDayTest, TheCompletionPictureComesFromTheBigAtlas) {
  PersonData& person = Person(1);
  // An empty name would turn the expected path into a bare "Atlas/Big/C", which says nothing about
  // this person's picture.
  ASSERT_FALSE(person.Data().ImageName.empty());
  PersonMgr::Instance().seams.openCompleteWindow(person);
  Host().Advance(1.0);
  ASSERT_TRUE(IsOpen("CompleteWindow"));
  CompleteWindow* window = CompleteWindow::Instance();
  ASSERT_NE(window, nullptr);
  const engine::Image* icon = Control<engine::Image>(window, "icn");
  ASSERT_NE(icon, nullptr);
  ASSERT_NE(icon->sprite, nullptr);
  EXPECT_EQ(icon->sprite->path, "Atlas/Big/" + person.Data().ImageName + "C");
  // The same person also has a picture looked up under "People"; the window must not fall back on
  // that one.
  EXPECT_NE(icon->sprite, ObjectPool::GetSprite("People", person.Data().ImageName));
  Press(window, "BtnYes");
  Host().Frames(1);
  EXPECT_FALSE(IsOpen("CompleteWindow"));
}

TEST_F(PopDayTest, EveryWindowOpensByNameWithoutAProblemLine) {
  for (const char* name : {"DayWindow", "CompleteWindow", "CollectWindow", "SettingWindow", "RateWindow"}) {
    SCOPED_TRACE(name);
    // Opened with the name alone and no day or person handed over, so each window has to cope
    // without that data.
    WindowMgr::Instance().OpenWindow(name);
    Host().Advance(0.5);
    EXPECT_TRUE(IsOpen(name));
    WindowMgr::Instance().CloseWindow(name);
    Host().Advance(0.5);
    EXPECT_FALSE(IsOpen(name));
  }
  // Looked at once all the windows have opened and closed, so lines logged during closing count
  // too. The line's text is printed to show which one broke the rule.
  for (const engine::LogLine& line : log_.Lines()) {
    EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    EXPECT_NE(line.level, engine::LogLevel::Warning) << line.text;
  }
}

}  // namespace
