/*
 * Plays the prize wheel, the prize pop-up and the boost offers in a booted game, and checks what
 * the player would see and what gets paid. A test finds controls by their path inside a window,
 * presses them and then moves game time on, because openings, turns and video rewards take time to
 * land. A prize travels from a table row through the wheel's `resultIndex` to the prize window,
 * whose claim raises the reward count and brings the wheel back. The windows, reward counts and ad
 * network are reached through singletons, so the helpers are static and pointers must be fetched
 * again after a restart.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/platform/SimulatedAdNetwork.h"
#include "engine/res/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/economy/ExerciseData.h"
#include "game/economy/PersonData.h"
#include "game/economy/PersonMgr.h"
#include "game/economy/ToolMgr.h"
#include "game/rewards/GuideData.h"
#include "game/rewards/GuideMgr.h"
#include "game/rewards/RewardData.h"
#include "game/rewards/RewardMgr.h"
#include "game/scene/Util.h"
#include "game/screens/ItemWindow.h"
#include "game/screens/MainScreenLinks.h"
#include "game/screens/RewardWindow.h"
#include "game/screens/SpinWindow.h"
#include "game/services/AdMediator.h"
#include "game/store/LocalDataBuffer.h"
#include "game/tables/RefSpin.h"
#include "game/windows/WindowMgr.h"
#include "support/GameRunFixture.h"

namespace {

// A booted game with every tutorial step done (a step may close pop-ups), some income, and the
// wheel, prize and boost windows at hand.
class PopSpinTest : public GameRunFixture {
 protected:
  void SetUp() override {
    GameRunFixture::SetUp();
    // A failed assertion in the base set-up leaves only that function, so this check keeps the
    // rest from running on a game that was never built.
    if (HasFatalFailure()) return;
    Boot(5);
    for (int id = 0; id < EnumCount<GuideId>(); ++id) {
      // An id without guide data gives null and is skipped, so a gap in the guides does not crash
      // the set-up.
      if (GuideData* step = GuideMgr::Instance().GetGuideInfo(static_cast<GuideId>(id)))
        step->CompleteEnforce(false);
    }
    // Energy rewards are worth a number of seconds of income. With no income those amounts would
    // be zero and the energy tests would compare nothing with nothing.
    PersonMgr::Instance().GetPersonData(0)->GetExerciseData(ExercisesType::WarmUp)->LevelUp(5);
    ASSERT_GT(PersonMgr::Instance().Ips(), 0.0);
  }

  static RewardData& Kind(RewardType type) { return *RewardMgr::Instance().GetRewardData(type); }
  static RewardData& Spins() { return Kind(RewardType::Spin); }
  static bool IsOpen(const std::string& name) { return WindowMgr::Instance().IsOpen(name); }
  static engine::SimulatedAdNetwork& Network() { return *engine::SimulatedAdNetwork::Current(); }

  template <typename T = engine::GameObject>
  static T* Control(const engine::Component* window, std::string_view path) {
    // The result is null when nothing fits the path, so the readers below check it before use.
    return Util::GetChildControl<T>(window, path);
  }
  // A missing label comes back as a marker that holds its path. The comparison then fails with a
  // message that says which control was not found, instead of crashing on a null pointer.
  static std::string Text(const engine::Component* window, std::string_view path) {
    const engine::Text* text = Control<engine::Text>(window, path);
    return text ? text->text : "<no text at " + std::string(path) + ">";
  }
  // Asks for the state in the hierarchy, so a control that is switched on under a switched-off
  // parent counts as not visible.
  static bool Visible(const engine::Component* window, std::string_view path) {
    const engine::GameObject* object = Control(window, path);
    return object && object->activeInHierarchy();
  }
  // A missing control, an image without a sprite and a sprite without a name all give an empty
  // string. A test that expects a real sprite name fails in each case.
  static std::string Sprite(const engine::Component* window, std::string_view path) {
    const engine::Image* image = Control<engine::Image>(window, path);
    return image && image->sprite ? image->sprite->name : "";
  }
  // The assertion leaves only this helper. The calling test goes on after a missing button, so a
  // failure here can be followed by more failures that come from it.
  static void Press(const engine::Component* window, std::string_view path) {
    engine::Button* button = Control<engine::Button>(window, path);
    ASSERT_NE(button, nullptr) << path;
    button->Press();
  }

  // The half second lets the opening finish before controls are read. The check is an EXPECT
  // because a fatal assertion cannot be used in a function that returns a value, so a caller may
  // still receive null.
  SpinWindow* OpenWheel() {
    WindowMgr::Instance().OpenWindow<SpinWindow>();
    Host().Advance(0.5);
    SpinWindow* wheel = SpinWindow::Instance();
    EXPECT_NE(wheel, nullptr);
    return wheel;
  }
  // Makes rewarded videos available and lets the readiness poll see it.
  void VideosOn() {
    Network().SetRewardedAvailable(true);
    Host().Advance(2.0);
    ASSERT_TRUE(AdMediator::Instance().IsReadyReward());
  }
  // The video comes up by the next frame, hence the single frame before the first check. The
  // reward is paid a short delay after the video ends, and the half second at the end covers that
  // delay.
  void WatchVideo() {
    Host().Frames(1);
    ASSERT_TRUE(Network().IsShowing());
    ASSERT_TRUE(Network().FinishShowingWatched());
    Host().Advance(0.5);
  }
  // Seconds a turn to prize `index` takes from the tap to the prize window.
  static double TurnSeconds(int index) {
    // Adds a slow stretch at each end, the fast stretch at constant speed and the rest before the
    // prize window. End angles are negative, so subtracting one lengthens the path: for prize 0 it
    // is 180 + 1800 = 1980 degrees, which takes 2.475 s at 800 per second, and 5.075 s with the
    // fixed 2.6 s added.
    return 2.0 * SpinWindow::CacheTime +
           (SpinWindow::CacheAngle - SpinWindow::EndAngleOf(index)) / SpinWindow::Speed +
           SpinWindow::kRestSeconds;
  }

  // Error and warning lines logged from `from` on, each reported.
  std::size_t ProblemLinesSince(std::size_t from) const {
    std::size_t count = 0;
    for (std::size_t i = from; i < log_.Lines().size(); ++i) {
      const engine::LogLine& line = log_.Lines()[i];
      if (line.level != engine::LogLevel::Error && line.level != engine::LogLevel::Warning) continue;
      // A non-fatal failure for each bad line, so one run lists them all instead of stopping at
      // the first.
      ADD_FAILURE() << line.text;
      ++count;
    }
    return count;
  }
};

TEST_F(PopSpinTest, EachWindowOpensFromItsTemplateWithoutAProblemLine) {
  // Taken after the boot, so lines logged while the game started do not count against the windows.
  const std::size_t before = log_.Lines().size();
  SpinWindow* wheel = OpenWheel();
  ASSERT_NE(wheel, nullptr);
  EXPECT_TRUE(IsOpen("SpinWindow"));
  WindowMgr::Instance().CloseWindow<SpinWindow>();
  ItemWindow::Instance()->Open(*RefSpin::GetRef(1));
  Host().Advance(0.5);
  EXPECT_TRUE(IsOpen("ItemWindow"));
  // Goes through the main screen's link instead of opening the window directly, so a broken link
  // fails here as well.
  MainScreenLinks::OpenBoostOffer(RewardType::AutoClick);
  Host().Advance(0.5);
  EXPECT_TRUE(IsOpen("RewardWindow")) << "the main window's boost buttons reach the offer";
  EXPECT_EQ(ProblemLinesSince(before), 0u);
}

TEST_F(PopSpinTest, TheWheelShowsTheTablesPrizesOnItsSegments) {
  SpinWindow* wheel = OpenWheel();
  for (int k = 0; k < SpinWindow::RewardCount; ++k) {
    SCOPED_TRACE(k);
    // Segment k shows table row k, so rows 0 up to `RewardCount` - 1 must exist. The label is the
    // value, a space and the unit: 30 with unit SEC reads "30 SEC".
    const RefSpin* prize = RefSpin::GetRef(k);
    ASSERT_NE(prize, nullptr);
    const std::string slot = "spin/Slot" + std::to_string(k);
    EXPECT_EQ(Sprite(wheel, slot + "/icn"), prize->ImgName);
    EXPECT_EQ(Text(wheel, slot + "/txtValue"), std::to_string(prize->Value) + " " + prize->Unit);
  }
}

TEST_F(PopSpinTest, WithoutSpinsTheButtonCountsDownAndATapDoesNothing) {
  ASSERT_EQ(Spins().RewardValue(), 0.0f);
  SpinWindow* wheel = OpenWheel();
  // The expected text is computed right after the wheel is read, with no frame in between, so both
  // sides speak of the same remaining second.
  EXPECT_EQ(Text(wheel, "btn_spin/Text"),
            ToolMgr::FormatTimeThree(RewardMgr::Instance().GetFreeSpinLeftTime()));
  Press(wheel, "btn_spin");
  Host().Advance(1.0);
  EXPECT_FALSE(wheel->isSpinning);
  EXPECT_EQ(log_.Count("Use Fail!"), 0u) << "the count is checked before a turn";
  EXPECT_TRUE(Visible(wheel, "BtnClose"));

  // No frame runs between this call and the next check, so the label has to be updated by the
  // reward change itself and not by a later refresh.
  Spins().AddReward(2);
  EXPECT_EQ(Text(wheel, "btn_spin/Text"), "SPIN x2") << "the label follows the count while open";
}

TEST_F(PopSpinTest, ATurnUsesOneSpinHidesCloseAndEndsOnThePrizeWindow) {
  Spins().AddReward(1);
  SpinWindow* wheel = OpenWheel();
  EXPECT_EQ(Text(wheel, "btn_spin/Text"), "SPIN x1");

  Press(wheel, "btn_spin");
  // The prize is settled inside the tap, before the wheel has moved. The rest of the test can
  // therefore work out how long this turn takes.
  const int result = wheel->resultIndex;
  ASSERT_GE(result, 0);
  ASSERT_LT(result, SpinWindow::RewardCount);
  EXPECT_TRUE(wheel->isSpinning);
  EXPECT_EQ(Spins().RewardValue(), 0.0f);
  EXPECT_FALSE(Visible(wheel, "BtnClose"));
  // The last spin starts the three-hour wait, which the button shows while the wheel turns.
  EXPECT_EQ(RewardMgr::Instance().SpinState(), FreeSpinState::Counting);
  EXPECT_EQ(Text(wheel, "btn_spin/Text"), "03:00:00");

  // Gives the second tap a spin it could use. With a count of zero the tap would be refused for
  // lack of spins, and the test would not show that a running turn blocks it.
  Spins().AddReward(1);
  Host().Advance(1.0);
  Press(wheel, "btn_spin");
  EXPECT_EQ(Spins().RewardValue(), 1.0f) << "a second tap during a turn uses no spin";
  EXPECT_EQ(wheel->resultIndex, result);
  // Leaving the wheel mid-turn does not stop the turn, and coming back cannot start a second one.
  WindowMgr::Instance().CloseTopWindow();
  EXPECT_FALSE(IsOpen("SpinWindow"));
  Host().Advance(0.5);
  // `wheel` is used again after the close and the reopening: it is the same window object, and it
  // keeps `isSpinning` while it is closed.
  WindowMgr::Instance().OpenWindow<SpinWindow>();
  EXPECT_TRUE(wheel->isSpinning);
  EXPECT_FALSE(Visible(wheel, "BtnClose"));
  Press(wheel, "btn_spin");
  EXPECT_EQ(Spins().RewardValue(), 1.0f);

  // 1.0 s and 0.5 s have passed since the tap, so this stops 0.2 s before the turn is due to end.
  // The 0.4 s step below then lands 0.2 s after it, which pins the end of the turn to a narrow
  // span.
  Host().Advance(TurnSeconds(result) - 1.5 - 0.2);
  EXPECT_TRUE(IsOpen("SpinWindow"));
  EXPECT_FALSE(IsOpen("ItemWindow"));
  Host().Advance(0.4);
  EXPECT_FALSE(IsOpen("SpinWindow"));
  ASSERT_TRUE(IsOpen("ItemWindow"));
  // Compares addresses, so the window must hold the table's own row and not a copy with equal
  // values.
  EXPECT_EQ(ItemWindow::Instance()->data, RefSpin::GetRef(result));
  EXPECT_FALSE(wheel->isSpinning);
  EXPECT_EQ(wheel->rectPointer->localRotation, SpinWindow::EndAngleOf(result))
      << "exactly, not eased near it";
  // The wheel window is closed by now, so `Visible` would say no whatever the button's state. The
  // button's own flag tells whether it will be back at the next opening.
  EXPECT_TRUE(Control(wheel, "BtnClose")->activeSelf());
}

TEST_F(PopSpinTest, TheWheelStopsWithThePrizeUnderThePointer) {
  struct Case {
    int index;
    float end;
    float shown;
  };
  // The end angle is five full turns back, -1800, less 60 degrees for each index. The angle shown
  // is that value brought into 0 to 360: for prize 1, -1860 + 6 * 360 = 300.
  const Case cases[] = {
      {0, -1800.0f, 0.0f}, {1, -1860.0f, 300.0f}, {3, -1980.0f, 180.0f}, {5, -2100.0f, 60.0f}};
  SpinWindow* wheel = OpenWheel();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(SpinWindow::EndAngleOf(c.index), c.end);
    wheel->rectPointer->localRotation = c.end;
    EXPECT_FLOAT_EQ(wheel->WheelAngle(), c.shown);
  }
  // Segment durations: the fast phase covers 180 - end degrees at 800 per second.
  EXPECT_NEAR(TurnSeconds(0) - 2.6, 2.475, 1e-6);
  EXPECT_NEAR(TurnSeconds(5) - 2.6, 2.85, 1e-6);
}

TEST_F(PopSpinTest, EveryTurnDrawsFromTheRunsRandomStreamAndStartsWhereTheLastStopped) {
  // A fixed seed makes the drawn prizes, and so the durations of the turns, the same on each run
  // of the test.
  engine::Random::SetSeed(20261223);
  Spins().AddReward(4);
  SpinWindow* wheel = OpenWheel();
  for (int turn = 0; turn < 4; ++turn) {
    SCOPED_TRACE(turn);
    const float shown = wheel->WheelAngle();
    // A copy of the shared stream. Drawing from the copy predicts the wheel's draw without using
    // it up; drawing from the shared stream itself would move it on, and the wheel would get the
    // number after. It is copied anew for each turn, so draws made elsewhere between turns do no
    // harm.
    engine::RandomStream next = engine::Random::Shared();
    const int expected = next.Range(0, SpinWindow::RewardCount);
    Press(wheel, "btn_spin");
    EXPECT_EQ(wheel->resultIndex, expected) << "a seeded run replays the same prizes";
    Host().Frames(2);
    // The wind-up turns back from the angle the wheel rests at; it never jumps to the end angle.
    EXPECT_LE(wheel->currentAngle, shown);
    // Two frames are far too short for the whole wind-up, so the angle must still be less than
    // `CacheAngle` away from where the wheel rested.
    EXPECT_GT(wheel->currentAngle, shown - SpinWindow::CacheAngle);
    Host().Advance(TurnSeconds(expected) + 0.3);
    EXPECT_EQ(wheel->rectPointer->localRotation, SpinWindow::EndAngleOf(expected));
    // The claim closes the prize window and reopens the wheel, which the next round needs before
    // it can press the spin button.
    Press(ItemWindow::Instance(), "BtnClaim");
    Host().Advance(0.5);
    ASSERT_TRUE(IsOpen("SpinWindow"));
  }
}

TEST_F(PopSpinTest, ASpinForAVideoOnlyWhenOneIsReady) {
  SpinWindow* wheel = OpenWheel();
  EXPECT_EQ(Sprite(wheel, "btn_spinfree"), "btn_02_grey");
  // The grey button still takes the press, so the refusal has to come from the readiness check
  // behind it.
  Press(wheel, "btn_spinfree");
  Host().Frames(1);
  EXPECT_FALSE(Network().IsShowing());

  VideosOn();
  EXPECT_EQ(Sprite(wheel, "btn_spinfree"), "btn_02") << "readiness changes reach the open wheel";
  Press(wheel, "btn_spinfree");
  WatchVideo();
  EXPECT_EQ(Spins().RewardValue(), 1.0f);
  EXPECT_EQ(Text(wheel, "btn_spin/Text"), "SPIN x1");
}

TEST_F(PopSpinTest, AnEnergyPrizeShowsAndPaysSecondsOfIncome) {
  // A hand-made row keeps the numbers fixed at 30 seconds, whatever the table holds.
  RefSpin prize;
  prize.Id = 0;
  prize.Value = 30;
  prize.RewardType = RewardType::AddEnergy;
  prize.Unit = "SEC";
  prize.ImgName = "icn_energy";
  ItemWindow* window = ItemWindow::Instance();
  window->Open(prize);
  Host().Advance(0.5);
  EXPECT_TRUE(Visible(window, "ImgEnergy"));
  // The window turns the seconds into the coins they are worth at the present income, while the
  // unit line keeps the plain number of seconds.
  EXPECT_EQ(Text(window, "txtValue"), ToolMgr::GetCoinString(PersonMgr::Instance().Ips() * 30));
  EXPECT_EQ(Text(window, "txtUnit"), "x30 sec");
  EXPECT_EQ(Sprite(window, "icn"), "icn_energy");

  std::vector<int> paid;
  Kind(RewardType::AddEnergy).RewardAdd.Add([&](int seconds) { paid.push_back(seconds); });
  VideosOn();
  Press(window, "BtnClaimDouble");
  WatchVideo();
  // Comparing the whole list checks the amount and the number of payments together: 2 * 30 = 60 in
  // one entry. Two payments of 30 would fail.
  EXPECT_EQ(paid, std::vector<int>{60}) << "the double claim pays 60 seconds of income, once";
  EXPECT_FALSE(IsOpen("ItemWindow"));
  EXPECT_TRUE(IsOpen("SpinWindow"));
}

TEST_F(PopSpinTest, ABoostPrizeShowsItsUnitAndAClaimGrantsItOnce) {
  const RefSpin* prize = RefSpin::GetRef(1);
  ASSERT_NE(prize, nullptr);
  // The expected amount below is in minutes of auto click, so the test stops here if row 1 of the
  // table holds another kind of prize.
  ASSERT_EQ(prize->RewardType, RewardType::AutoClick);
  ItemWindow* window = ItemWindow::Instance();
  window->Open(*prize);
  Host().Advance(0.5);
  EXPECT_FALSE(Visible(window, "ImgEnergy"));
  EXPECT_EQ(Text(window, "txtValue"), std::to_string(prize->Value));
  EXPECT_EQ(Text(window, "txtUnit"), prize->Unit);

  // The back button claims the prize rather than throwing it away; a tap after that adds nothing.
  WindowMgr::Instance().CloseTopWindow();
  Press(window, "BtnClaim");
  Host().Advance(0.5);
  EXPECT_EQ(Kind(RewardType::AutoClick).RewardValue(), 60.0f * static_cast<float>(prize->Value))
      << "minutes of auto click, granted once";
  EXPECT_FALSE(IsOpen("ItemWindow"));
  EXPECT_TRUE(IsOpen("SpinWindow"));
}

TEST_F(PopSpinTest, DecliningThePrizeVideoAndClaimingStillReopensTheWheel) {
  const RefSpin* prize = RefSpin::GetRef(2);
  ASSERT_EQ(prize->RewardType, RewardType::Spin);
  ItemWindow* window = ItemWindow::Instance();
  window->Open(*prize);
  VideosOn();
  Press(window, "BtnClaimDouble");
  Host().Frames(1);
  ASSERT_TRUE(Network().FinishShowingClosedEarly());
  // Much longer than the delay before a reward is paid, so a payment made by mistake would have
  // arrived by the time the count is read.
  Host().Advance(1.0);
  EXPECT_TRUE(IsOpen("ItemWindow"));
  EXPECT_EQ(Spins().RewardValue(), 0.0f);

  Press(window, "BtnClaim");
  Host().Advance(0.5);
  // The plain value and not twice that: the abandoned video leaves no doubling behind for the
  // ordinary claim.
  EXPECT_EQ(Spins().RewardValue(), static_cast<float>(prize->Value));
  EXPECT_TRUE(IsOpen("SpinWindow"));
  EXPECT_EQ(Text(SpinWindow::Instance(), "btn_spin/Text"), "SPIN x" + std::to_string(prize->Value));
}

// The spin is spent when the wheel starts; the prize it bought is the player's even when the game
// quits before the prize window is claimed (while the wheel turns or on the prize window).
TEST_F(PopSpinTest, APrizeLeftUnclaimedAtQuitComesBackOnceAndItsSpinIsNotSpentTwice) {
  for (const bool onThePrizeWindow : {true, false}) {
    SCOPED_TRACE(onThePrizeWindow ? "on the prize window" : "while the wheel turns");
    Spins().AddReward(1);
    // The first round's prize may itself have been spins.
    const float spinsLeft = Spins().RewardValue() - 1.0f;
    SpinWindow* wheel = OpenWheel();
    ASSERT_NE(wheel, nullptr);
    Press(wheel, "btn_spin");
    const int result = wheel->resultIndex;
    // Half a second past the end of the turn leaves the prize window open. One second is well
    // inside the shortest turn, 5.075 s, so in the second round the wheel is still moving at the
    // restart.
    Host().Advance(onThePrizeWindow ? TurnSeconds(result) + 0.5 : 1.0);
    ASSERT_EQ(IsOpen("ItemWindow"), onThePrizeWindow);

    Host().Restart();
    Host().Frames(5);
    ASSERT_TRUE(IsOpen("ItemWindow")) << "the prize the spin bought";
    // Fetched after the restart, like the table row below, because the objects of the earlier run
    // are gone. `result` is a plain number and survives.
    ItemWindow* window = ItemWindow::Instance();
    const RefSpin* prize = RefSpin::GetRef(result);
    ASSERT_EQ(window->data, prize);
    EXPECT_EQ(Spins().RewardValue(), spinsLeft) << "the spin stays spent";
    Host().Advance(0.5);
    RewardData& kind = Kind(prize->RewardType);
    const float before = kind.RewardValue();
    Press(window, "BtnClaim");
    // Boost prizes are given in minutes but counted in seconds, so a value of 2 adds 120. Other
    // kinds count in their own unit, so 2 spins add 2.
    const float unit =
        prize->RewardType == RewardType::AutoClick || prize->RewardType == RewardType::DoubleEnergy ? 60.0f
                                                                                                    : 1.0f;
    // At once: a boost counts down while the game runs.
    EXPECT_FLOAT_EQ(kind.RewardValue() - before, unit * static_cast<float>(prize->Value));
    Host().Advance(0.5);
    EXPECT_TRUE(IsOpen("SpinWindow")) << "the claim goes back to the wheel as always";
    const float after = kind.RewardValue();
    const RewardType type = prize->RewardType;  // the table goes with the run

    Host().Restart();
    Host().Frames(5);
    EXPECT_FALSE(IsOpen("ItemWindow")) << "claimed once, shown once";
    // At most, not exactly: a boost may have run down a little in the meantime. A larger value
    // would mean that the prize was paid a second time.
    EXPECT_LE(Kind(type).RewardValue(), after);
    WindowMgr::Instance().CloseGroupWindow(0);
  }
}

// ---- boost offers -------------------------------------------------------------------------------

TEST_F(PopSpinTest, TheFirstOfferIsFreeAndCannotBeDeclined) {
  RewardWindow* offer = RewardWindow::Instance();
  offer->Open(RewardType::AutoClick);
  Host().Advance(0.5);
  EXPECT_TRUE(Visible(offer, "btn_watch/Free"));
  EXPECT_FALSE(Visible(offer, "BtnClose"));
  // The button is not grey although no video has been made available, because the free offer does
  // not need one.
  EXPECT_EQ(Sprite(offer, "btn_watch"), "btn_02");

  Press(offer, "btn_watch");
  // A second press with no frame in between. The offer must close itself to further claims at the
  // first press, or the count would be 120.
  Press(offer, "btn_watch");
  Host().Frames(1);
  EXPECT_FALSE(Network().IsShowing()) << "no video for the free offer";
  EXPECT_EQ(Kind(RewardType::AutoClick).RewardValue(), 60.0f) << "one minute, once";
  // The free offer counts as well. This stored number is what makes the next offer of the same
  // kind cost a video.
  EXPECT_EQ(LocalDataBuffer::GetInt("AdCountKey_TypeAutoClick", 0), 1);
  EXPECT_FALSE(IsOpen("RewardWindow"));
}

TEST_F(PopSpinTest, LaterOffersCostAVideoAndCanBeClosed) {
  // Puts the run in the state after the free offer was taken, without playing through it.
  LocalDataBuffer::SetInt("AdCountKey_TypeAutoClick", 1);
  std::vector<int> added;
  Kind(RewardType::AutoClick).RewardAdd.Add([&](int seconds) { added.push_back(seconds); });
  RewardWindow* offer = RewardWindow::Instance();
  offer->Open(RewardType::AutoClick);
  Host().Advance(0.5);
  EXPECT_FALSE(Visible(offer, "btn_watch/Free"));
  EXPECT_TRUE(Visible(offer, "BtnClose"));
  EXPECT_EQ(Sprite(offer, "btn_watch"), "btn_02_grey");
  Press(offer, "btn_watch");
  Host().Frames(1);
  EXPECT_FALSE(Network().IsShowing());
  EXPECT_TRUE(added.empty());

  VideosOn();
  EXPECT_EQ(Sprite(offer, "btn_watch"), "btn_02") << "refreshed about once a second";
  Press(offer, "btn_watch");
  WatchVideo();
  EXPECT_EQ(added, std::vector<int>{60});
  EXPECT_EQ(LocalDataBuffer::GetInt("AdCountKey_TypeAutoClick", 0), 2);
  EXPECT_FALSE(IsOpen("RewardWindow"));

  offer->Open(RewardType::AutoClick);
  Host().Advance(0.5);
  Press(offer, "BtnClose");
  Host().Advance(0.5);
  EXPECT_FALSE(IsOpen("RewardWindow"));
  EXPECT_EQ(added.size(), 1u) << "closing grants nothing";

  // The stored count for auto click is 2 here, so a count shared between the kinds would hide the
  // free label.
  offer->Open(RewardType::DoubleEnergy);
  EXPECT_TRUE(Visible(offer, "btn_watch/Free")) << "each kind has its own first, free offer";
}

TEST_F(PopSpinTest, EachOfferShowsAndGrantsItsBoost) {
  struct Case {
    RewardType type;
    const char* icon;
    const char* title;
    RewardType granted;
    int added;  // what RewardAdd hears: seconds
  };
  const Case cases[] = {
      {RewardType::AddEnergy, "Bonus_2B", "ENERGY", RewardType::AddEnergy, 300},
      {RewardType::AutoClick, "Bonus_1B", "AUTO CLICK", RewardType::AutoClick, 60},
      {RewardType::DoubleEnergy, "Bonus_3B", "ENERGY X2", RewardType::DoubleEnergy, 120},
  };
  // Worked out before the loop from the income at that moment: 300 seconds of it, the same number
  // that the energy case expects to be granted.
  const std::string energy =
      "Get " + ToolMgr::GetCoinString(PersonMgr::Instance().Ips() * 300) + " for watching ads";
  // Matched to `cases` by index, so a new or moved case needs the same change here. The minutes in
  // the texts are the granted seconds over 60: 60 is 1 min and 120 is 2 min.
  const std::string descriptions[] = {energy, "Energy button is automatically pressed for 1 min",
                                      "Double energy increase for\n 2 min"};
  RewardWindow* offer = RewardWindow::Instance();
  for (int i = 0; i < 3; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.title);
    std::vector<int> added;
    const auto id = Kind(c.granted).RewardAdd.Add([&](int amount) { added.push_back(amount); });
    offer->Open(c.type);
    Host().Advance(0.5);
    EXPECT_EQ(Sprite(offer, "icn"), c.icon);
    EXPECT_EQ(Text(offer, "Title/Text"), c.title);
    EXPECT_EQ(Text(offer, "txtDes"), descriptions[i]);
    // No video is switched on in this test. Each kind is offered for the first time, so the press
    // grants at once.
    Press(offer, "btn_watch");
    Host().Advance(0.5);
    EXPECT_EQ(added, std::vector<int>{c.added});
    // The listener refers to `added`, which ends with this round. Left registered, it would write
    // to a dead vector at the next reward of that kind.
    Kind(c.granted).RewardAdd.Remove(id);
  }
}

TEST_F(PopSpinTest, AnOfferOfASpinIsNotMadeUp) {
  RewardWindow* offer = RewardWindow::Instance();
  offer->Open(RewardType::AutoClick);
  Host().Advance(0.5);
  // A valid offer comes first so that there is a known title to compare with. Without it, a window
  // that had never been filled would pass as unchanged.
  const std::string title = Text(offer, "Title/Text");
  offer->Open(RewardType::Spin);
  EXPECT_EQ(log_.Count("not add Spin"), 1u);
  EXPECT_EQ(Text(offer, "Title/Text"), title) << "the texts stay as they were";
}

}  // namespace
