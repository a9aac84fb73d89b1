/*
 * Drives the daily sign-in calendar and the gift chain through their real windows in a booted
 * game, with the clock and the ad network simulated. A test usually puts the managers into a known
 * state, opens a window, presses its buttons by path, lets time pass through the host and then
 * compares the rows, the texts and the reward balance. Time must be advanced for countdowns to
 * tick and for a video's reward to arrive, so the short waits are part of the checks. Balances are
 * compared as differences from a value read before the press, since the managers keep their totals
 * while a test runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/platform/SimulatedAdNetwork.h"
#include "engine/res/Resources.h"
#include "engine/res/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/economy/CurrencyMgr.h"
#include "game/economy/GroupUpgradesData.h"
#include "game/economy/PersonMgr.h"
#include "game/economy/ToolMgr.h"
#include "game/frame/Send.h"
#include "game/rewards/GiftData.h"
#include "game/rewards/GiftMgr.h"
#include "game/rewards/GuideData.h"
#include "game/rewards/GuideMgr.h"
#include "game/rewards/RewardData.h"
#include "game/rewards/RewardMgr.h"
#include "game/rewards/SignData.h"
#include "game/rewards/SignMgr.h"
#include "game/scene/Util.h"
#include "game/screens/DailyItem.h"
#include "game/screens/DailyWindow.h"
#include "game/screens/GiftItem.h"
#include "game/screens/GiftWindow.h"
#include "game/services/AdMediator.h"
#include "game/tables/RefGift.h"
#include "game/tables/RefSign.h"
#include "game/windows/WindowMgr.h"
#include "support/GameRunFixture.h"

namespace {

// A booted game with the sign-in and gift windows one press away.
class PopupRewardsTest : public GameRunFixture {
 protected:
  void SetUp() override {
    GameRunFixture::SetUp();
    // A fatal failure in the base set-up only returns from that function, so without this check
    // Boot would run on a half-built game.
    if (HasFatalFailure()) return;
    Boot(5);
  }

  // Opens by name, as the game does, and gives the window half a second of frames before a test
  // reads it. The returned object is the shared instance, so a pointer from an earlier opening
  // refers to the same window.
  DailyWindow* OpenDaily() {
    WindowMgr::Instance().OpenWindow("DailyWindow");
    Host().Advance(0.5);
    return DailyWindow::Instance();
  }
  GiftWindow* OpenGift() {
    WindowMgr::Instance().OpenWindow("GiftWindow");
    Host().Advance(0.5);
    return GiftWindow::Instance();
  }
  static bool IsOpen(const char* name) { return WindowMgr::Instance().IsOpen(name); }

  template <typename T = engine::GameObject>
  static T* Control(const engine::Component* window, std::string_view path) {
    return Util::GetChildControl<T>(window, path);
  }
  static std::string TextAt(const engine::Component* window, std::string_view path) {
    // A missing text yields a readable placeholder instead of a null access, so a wrong path shows
    // up in the failure message of the comparison.
    engine::Text* text = Control<engine::Text>(window, path);
    return text ? text->text : "<no text at " + std::string(path) + ">";
  }
  static bool Visible(const engine::Component* window, std::string_view path) {
    engine::GameObject* object = Control(window, path);
    // A child under a hidden parent counts as hidden, and so does a path that finds nothing. An
    // expectation that something is not visible therefore also passes for a misspelt path; pair it
    // with a case where the same path is visible.
    return object && object->activeInHierarchy();
  }
  static void Press(const engine::Component* window, std::string_view path) {
    engine::Button* button = Control<engine::Button>(window, path);
    // This assertion ends only the helper. The calling test goes on after a missing button and
    // fails again at its next expectation.
    ASSERT_NE(button, nullptr) << path;
    button->Press();
  }
  // The row's own child at `below`, found by the row's position under "Reward".
  template <typename T = engine::GameObject>
  static T* RowControl(const engine::Component* window, int index, std::string_view below) {
    // Rows are addressed by child order, counting from 0, so the order under "Reward" has to match
    // the table order. An index past the last child gives null.
    engine::GameObject* rows = Control(window, "Reward");
    if (!rows || index >= rows->transform()->childCount()) return nullptr;
    return Util::GetChildControl<T>(rows->transform()->GetChild(index)->gameObject(), below);
  }
  static bool RowShows(const engine::Component* window, int index, std::string_view below) {
    engine::GameObject* object = RowControl(window, index, below);
    // Looks at the marker's own flag, not at its parents, so a row can still be checked after its
    // window has closed, as the claim tests do.
    return object && object->activeSelf();
  }

  // A countdown text is at most one refresh (a second) behind the clock.
  static bool ShowsSecondsLeft(const std::string& shown, double left) {
    // The text may be older than the clock and so show more time left, but not less. With 50397
    // seconds left, "13:59:57", "13:59:58" and "13:59:59" are accepted, and "13:59:56" is not.
    for (double behind : {0.0, 1.0, 2.0}) {
      if (shown == ToolMgr::FormatTimeThree(left + behind)) return true;
    }
    return false;
  }

  // Gives the running total for this kind of reward, not the size of one payment.
  static float Reward(RewardType type) { return RewardMgr::Instance().GetRewardData(type)->RewardValue(); }
  static engine::SimulatedAdNetwork& Network() { return *engine::SimulatedAdNetwork::Current(); }
  void MakeVideoReady(bool ready) {
    Network().SetRewardedAvailable(ready);
    // The two seconds give the ad service and an open window time to notice the change. They also
    // count towards running countdowns.
    Host().Advance(2.0);
  }
  // Watches (or leaves) the video the last press asked for, and lets its reward arrive.
  void FinishVideo(bool watched) {
    // The press only asks for the video; a frame has to pass before the network is showing it.
    Host().Frames(1);
    ASSERT_TRUE(Network().IsShowing());
    if (watched) {
      Network().FinishShowingWatched();
    } else {
      Network().FinishShowingClosedEarly();
    }
    Host().Advance(0.5);
  }
  // The first gift's countdown is over and the chain has seen it.
  void LetFirstGiftComeDue() {
    // The table holds minutes. A Time of 5 would wait 301.5 seconds: the full 300, and enough
    // beyond it for a check made once a second to run after the deadline.
    Host().Advance(RefGift::GetRef(0)->Time * 60.0 + 1.5);
    ASSERT_EQ(GiftMgr::Instance().GetGiftData(0)->State(), GiftState::CanTaken);
  }

  static std::size_t ProblemLines(const engine::LogCapture& log) {
    std::size_t count = 0;
    for (const engine::LogLine& line : log.Lines()) {
      if (line.level != engine::LogLevel::Error && line.level != engine::LogLevel::Warning) continue;
      // Each offending line is reported as its own failure with its text, so the log shows what
      // went wrong and not just a count that differs from zero.
      ADD_FAILURE() << line.text;
      ++count;
    }
    return count;
  }
};

// ---- both windows -------------------------------------------------------------------------------

TEST_F(PopupRewardsTest, BothWindowsOpenCleanWithOneRowPerTableEntry) {
  DailyWindow* daily = OpenDaily();
  ASSERT_NE(daily, nullptr);
  EXPECT_TRUE(IsOpen("DailyWindow"));
  ASSERT_EQ(daily->giftItemList.size(), static_cast<std::size_t>(SignMgr::SignDayCount));
  for (int i = 0; i < SignMgr::SignDayCount; ++i) {
    SCOPED_TRACE("day row " + std::to_string(i));
    // Days are numbered from 1 and rows from 0, so row 0 shows day 1. Gifts further down use the
    // same index for row and record.
    const RefSign& day = *RefSign::GetRef(i + 1);
    // Compares addresses: the row must follow the manager's own day object, because that is the
    // one whose state changes.
    EXPECT_EQ(daily->giftItemList[i]->data, SignMgr::Instance().GetSignInfo(i + 1));
    EXPECT_EQ(RowControl<engine::Image>(daily, i, "icn")->sprite->name, day.ImgName);
    EXPECT_EQ(RowControl<engine::Text>(daily, i, "Value")->text, std::to_string(day.Value));
    EXPECT_EQ(RowControl<engine::Text>(daily, i, "Unit")->text, day.Unit);
    EXPECT_EQ(RowControl<engine::Text>(daily, i, "Day/Text")->text, "Day" + std::to_string(day.Day));
    EXPECT_EQ(RowShows(daily, i, "Next"), i == 0) << "only day 1 can be claimed in a fresh game";
    EXPECT_FALSE(RowShows(daily, i, "Taken"));
  }
  Press(daily, "BtnClose");
  EXPECT_FALSE(IsOpen("DailyWindow"));

  GiftWindow* gift = OpenGift();
  ASSERT_NE(gift, nullptr);
  ASSERT_EQ(gift->giftItemList.size(), GiftMgr::Instance().GiftDataList().size());
  for (int i = 0; i < static_cast<int>(gift->giftItemList.size()); ++i) {
    SCOPED_TRACE("gift row " + std::to_string(i));
    const RefGift& record = *RefGift::GetRef(i);
    EXPECT_EQ(RowControl<engine::Image>(gift, i, "icn")->sprite->name, record.ImgName);
    EXPECT_EQ(RowControl<engine::Text>(gift, i, "Value")->text, std::to_string(record.Value));
    EXPECT_EQ(RowControl<engine::Text>(gift, i, "Unit")->text, record.Unit);
    EXPECT_EQ(RowControl<engine::Text>(gift, i, "Time/Text")->text, std::to_string(record.Time) + " MIN");
    EXPECT_EQ(RowShows(gift, i, "IsCurrent"), i == 0);
    EXPECT_FALSE(RowShows(gift, i, "Taken"));
  }
  Press(gift, "BtnClose");
  Host().Advance(0.5);
  EXPECT_FALSE(IsOpen("GiftWindow"));
  EXPECT_EQ(ProblemLines(log_), 0u);
}

TEST_F(PopupRewardsTest, ARowWithoutADayOrGiftIsLoggedAndLeftAlone) {
  engine::GameObject* row = engine::GameObject::Create("Row");
  row->AddComponent<DailyItem>()->Init(nullptr);
  row->AddComponent<GiftItem>()->Init(nullptr);
  // One line from each of the two Init calls. Both items sit on one bare object with no children,
  // so going on past the null check would have nothing to fill in.
  EXPECT_EQ(log_.Count("data is null"), 2u);
  engine::DestroyImmediate(row);
}

// A copy of a window (as the template check makes) subscribes its rows and then goes away; the days
// and gifts it followed must not call into it afterwards.
TEST_F(PopupRewardsTest, ACopyThatIsDestroyedLeavesNoSubscriptionBehind) {
  for (const char* path : {"ui/Win_DailyWindow", "ui/Win_GiftWindow"}) {
    const engine::Template* shipped = engine::Resources::LoadTemplate(path);
    ASSERT_NE(shipped, nullptr) << path;
    engine::GameObject* copy = shipped->Instantiate();
    ASSERT_NE(copy, nullptr);
    // The frame lets the copy's components start. Destroying it earlier could leave nothing
    // subscribed, and the checks below would then prove nothing.
    Host().Frames(1);
    engine::DestroyImmediate(copy);
  }
  // These lists can be required to be empty because this test opens neither window, so no row of
  // the game's own is listening.
  EXPECT_TRUE(SignMgr::Instance().GetSignInfo(1)->SignStateChange.Empty());
  EXPECT_TRUE(GiftMgr::Instance().GetGiftData(0)->StateChange.Empty());
  EXPECT_TRUE(GiftMgr::Instance().CurrentIdChange.Empty());
  // Now the changes are really sent: signing day 1 and taking gift 0 would call any handler left
  // over from the destroyed copies.
  ASSERT_TRUE(SignMgr::Instance().TrySign(1));
  LetFirstGiftComeDue();
  GiftMgr::Instance().GetReward(GiftMgr::Instance().GetGiftData(0), 1);
  EXPECT_EQ(GiftMgr::Instance().CurrentId(), 1);
}

// ---- sign-in ------------------------------------------------------------------------------------

TEST_F(PopupRewardsTest, ClaimingClosesTheCalendarAndPaysTodayOnce) {
  DailyWindow* daily = OpenDaily();
  EXPECT_TRUE(Visible(daily, "BtnClaim"));
  EXPECT_TRUE(Visible(daily, "BtnClaimDouble"));
  EXPECT_FALSE(Visible(daily, "Tip"));
  const RefSign& first = *RefSign::GetRef(1);
  const float before = Reward(first.RewardType);

  Press(daily, "BtnClaim");
  EXPECT_FALSE(IsOpen("DailyWindow"));
  EXPECT_EQ(SignMgr::Instance().SignDay(), 1);
  EXPECT_FLOAT_EQ(Reward(first.RewardType) - before, static_cast<float>(first.Value));
  EXPECT_TRUE(RowShows(daily, 0, "Taken"));
  EXPECT_FALSE(RowShows(daily, 0, "Next"));
}

TEST_F(PopupRewardsTest, WithTodaySignedTheTipCountsDownToMidnightEverySecond) {
  // Signed before opening, so the window has to choose the tip over the claim buttons from the
  // stored state alone.
  ASSERT_TRUE(SignMgr::Instance().TrySign(1));
  DailyWindow* daily = OpenDaily();
  EXPECT_FALSE(Visible(daily, "BtnClaim"));
  EXPECT_FALSE(Visible(daily, "BtnClaimDouble"));
  ASSERT_TRUE(Visible(daily, "Tip"));

  const auto expectCountdown = [&] {
    const engine::DateTime now = engine::Clock::Now();
    // Midnight is the start of today plus one day. At 10:00:00 that leaves 14 * 3600 = 50400
    // seconds, shown as "14:00:00".
    const double left = static_cast<double>(now.Date().AddDays(1).SecondsSince(now));
    const std::string shown = TextAt(daily, "Tip/Time/TxtTime");
    EXPECT_TRUE(ShowsSecondsLeft(shown, left)) << shown << " at " << now.ToString();
    return shown;
  };
  const std::string first = expectCountdown();
  EXPECT_EQ(first, "14:00:00") << "opened at 10:00";
  Host().Advance(3.0);
  EXPECT_NE(expectCountdown(), first);

  // Closing the window stops the countdown's refreshes.
  Press(daily, "BtnClose");
  // The sample is taken a second after the press, so that a last refresh during closing is not
  // mistaken for a countdown still running.
  Host().Advance(1.0);
  const std::string whenClosed = TextAt(daily, "Tip/Time/TxtTime");
  Host().Advance(3.0);
  EXPECT_EQ(TextAt(daily, "Tip/Time/TxtTime"), whenClosed);
}

TEST_F(PopupRewardsTest, TheNextDayBecomesClaimableWhenTheWindowOpensOrStaysOpenPastMidnight) {
  ASSERT_TRUE(SignMgr::Instance().TrySign(1));
  // Opened on a later day with no return to the game in between.
  engine::Clock::Set(engine::DateTime::FromParts(kStartYear, 12, 24, 9, 0, 0));
  DailyWindow* daily = OpenDaily();
  EXPECT_TRUE(Visible(daily, "BtnClaim"));
  EXPECT_FALSE(Visible(daily, "Tip"));
  EXPECT_TRUE(RowShows(daily, 1, "Next"));
  Press(daily, "BtnClaim");
  EXPECT_EQ(SignMgr::Instance().SignDay(), 2);

  // Left open over midnight.
  engine::Clock::Set(engine::DateTime::FromParts(kStartYear, 12, 24, 23, 59, 55));
  // Day 2 was signed earlier on this same date, so day 3 is still locked. Opening takes half a
  // second and the wait below eight more: 23:59:55 becomes 00:00:03 on the next day, with the
  // window open throughout.
  daily = OpenDaily();
  ASSERT_TRUE(Visible(daily, "Tip"));
  EXPECT_FALSE(RowShows(daily, 2, "Next"));
  Host().Advance(8.0);
  EXPECT_TRUE(Visible(daily, "BtnClaim"));
  EXPECT_TRUE(Visible(daily, "BtnClaimDouble"));
  EXPECT_FALSE(Visible(daily, "Tip"));
  EXPECT_TRUE(RowShows(daily, 2, "Next"));
  Press(daily, "BtnClaim");
  EXPECT_EQ(SignMgr::Instance().SignDay(), 3);
}

TEST_F(PopupRewardsTest, TheDoubleClaimButtonGreysWithTheAdReadiness) {
  MakeVideoReady(true);
  DailyWindow* daily = OpenDaily();
  EXPECT_EQ(daily->imgAd->sprite->name, "btn_02");
  // The window stays open between the changes, so the sprite can only follow by reacting to the
  // readiness change, not by being set at opening.
  MakeVideoReady(false);
  EXPECT_EQ(daily->imgAd->sprite->name, "btn_02_grey");
  MakeVideoReady(true);
  EXPECT_EQ(daily->imgAd->sprite->name, "btn_02");
}

// What a press on the double claim leads to, by what the ad network does.
struct DoubleClaimCase {
  // timesPaid is the multiple of the day's table value that must arrive; 0 also means that the day
  // stays unclaimed. When videoReady is false no video is played and watched is not looked at.
  const char* name;
  bool videoReady;
  bool watched;
  int timesPaid;
  bool staysOpen;
};

const DoubleClaimCase kDoubleClaimCases[] = {
    {"watched to the end", true, true, 2, false},
    {"closed early", true, false, 0, true},
    {"no video ready", false, false, 0, true},
};

TEST_F(PopupRewardsTest, TheDoubleClaimPaysTwiceOnlyForAWatchedVideo) {
  for (const DoubleClaimCase& c : kDoubleClaimCases) {
    SCOPED_TRACE(c.name);
    // The cases share one game and the first one claims day 1, so each case starts by going back
    // to no days signed and no last date. The refresh comes last because it works out the day
    // states from those two values. The balance is not reset, which is why it is read again in
    // each case.
    SignMgr::Instance().SetSignDay(0);
    SignMgr::Instance().SetLastSinDate(engine::DateTime::MinValue());
    SignMgr::Instance().RefreshSignState();
    MakeVideoReady(c.videoReady);
    DailyWindow* daily = OpenDaily();
    const RefSign& first = *RefSign::GetRef(1);
    const float before = Reward(first.RewardType);

    Press(daily, "BtnClaimDouble");
    if (c.videoReady) {
      FinishVideo(c.watched);
    } else {
      // Waits as long as a video's reward would take, so that a late show or payment would be
      // caught.
      Host().Advance(0.5);
      EXPECT_FALSE(Network().IsShowing());
    }
    EXPECT_FLOAT_EQ(Reward(first.RewardType) - before, static_cast<float>(c.timesPaid * first.Value));
    EXPECT_EQ(IsOpen("DailyWindow"), c.staysOpen);
    EXPECT_EQ(RowShows(daily, 0, "Taken"), c.timesPaid > 0);
    // Two of the cases leave the window open. Closing it here makes the next case go through a
    // full opening.
    WindowMgr::Instance().CloseWindow("DailyWindow");
    Host().Advance(0.5);
  }
}

// ---- gifts --------------------------------------------------------------------------------------

TEST_F(PopupRewardsTest, AWaitingGiftCountsDownThenOffersItsClaimWhileOpen) {
  GiftWindow* gift = OpenGift();
  EXPECT_EQ(TextAt(gift, "Title/Text"), "PLAY FOR GIFTS");
  EXPECT_TRUE(Visible(gift, "Tip"));
  EXPECT_TRUE(Visible(gift, "Time"));
  EXPECT_FALSE(Visible(gift, "BtnClaim"));
  EXPECT_FALSE(Visible(gift, "BtnClaimDouble"));
  const auto shownLeft = [&] { return TextAt(gift, "Time/TxtTime"); };
  const std::string first = shownLeft();
  EXPECT_TRUE(ShowsSecondsLeft(first, GiftMgr::Instance().GetGiftData(0)->GetLiftTime())) << first;
  // More than two seconds pass, so at least one refresh falls in between wherever in its second
  // the countdown started.
  Host().Advance(2.2);
  EXPECT_NE(shownLeft(), first) << "the countdown ticks once a second";
  EXPECT_TRUE(ShowsSecondsLeft(shownLeft(), GiftMgr::Instance().GetGiftData(0)->GetLiftTime()));

  // The whole waiting time is added to the seconds already spent, so the gift comes due while the
  // window is open and the window has to switch over by itself.
  LetFirstGiftComeDue();
  EXPECT_EQ(TextAt(gift, "Title/Text"), "GIFT IS READY");
  EXPECT_FALSE(Visible(gift, "Tip"));
  EXPECT_TRUE(Visible(gift, "BtnClaim"));
  EXPECT_TRUE(Visible(gift, "BtnClaimDouble"));
  EXPECT_EQ(shownLeft(), "00:00:00");
}

// Records whether the gift window was still open when each gift state change was told.
struct OpenWhenTold {
  std::vector<bool> open;
  void OnGiftStateChange(const Payload&) { open.push_back(WindowMgr::Instance().IsOpen("GiftWindow")); }
  void Listen() {
    Send::RegisterMsg(SendType::GiftStateChange,
                      BroadcastCallBack::Of<&OpenWhenTold::OnGiftStateChange>(this));
  }
  ~OpenWhenTold() {
    // The registration holds a pointer to this object, so it must go before the object does. The
    // check keeps the destructor from calling on a message hub that no longer exists.
    if (Send::HasInstance())
      Send::UnregisterMsg(SendType::GiftStateChange,
                          BroadcastCallBack::Of<&OpenWhenTold::OnGiftStateChange>(this));
  }
};

TEST_F(PopupRewardsTest, ClaimingAGiftClosesFirstThenTheNextGiftIsCurrentAndCounting) {
  LetFirstGiftComeDue();
  GiftWindow* gift = OpenGift();
  const RefGift& first = *RefGift::GetRef(0);
  const float before = Reward(first.RewardType);
  OpenWhenTold told;
  // Listening starts after the gift has come due, so the first entry recorded comes from the claim
  // and not from the countdown ending.
  told.Listen();

  Press(gift, "BtnClaim");
  ASSERT_FALSE(told.open.empty());
  // The expected list has the same length as the recorded one and is all false, so one message
  // sent with the window still open fails it. The check above rules out passing on an empty list.
  EXPECT_EQ(told.open, std::vector<bool>(told.open.size(), false)) << "the window closes before the claim";
  EXPECT_FLOAT_EQ(Reward(first.RewardType) - before, static_cast<float>(first.Value));
  EXPECT_EQ(GiftMgr::Instance().CurrentId(), 1);
  EXPECT_TRUE(RowShows(gift, 0, "Taken"));
  EXPECT_FALSE(RowShows(gift, 0, "IsCurrent"));
  EXPECT_TRUE(RowShows(gift, 1, "IsCurrent"));

  Host().Advance(1.0);
  OpenGift();
  EXPECT_EQ(gift->currentData, GiftMgr::Instance().GetGiftData(1));
  const double left = GiftMgr::Instance().GetGiftData(1)->GetLiftTime();
  // About 1.5 seconds have passed since the claim: one second here and half a second in OpenGift.
  // A Time of 10 would leave about 598.5 seconds, above the limit of 595. A countdown running
  // since the start of the game would be lower by the whole first wait.
  EXPECT_GT(left, RefGift::GetRef(1)->Time * 60.0 - 5.0) << "counting from the claim";
  EXPECT_TRUE(ShowsSecondsLeft(TextAt(gift, "Time/TxtTime"), left)) << TextAt(gift, "Time/TxtTime");
  EXPECT_EQ(TextAt(gift, "Title/Text"), "PLAY FOR GIFTS");
}

TEST_F(PopupRewardsTest, AWatchedVideoDoublesTheGiftAndAnUnwatchedOneKeepsItWaiting) {
  MakeVideoReady(true);
  LetFirstGiftComeDue();
  GiftWindow* gift = OpenGift();
  EXPECT_EQ(gift->imgAd->sprite->name, "btn_02");
  const RefGift& first = *RefGift::GetRef(0);
  // Read once before both attempts, so the final difference of twice the value also shows that the
  // video closed early paid nothing.
  const float before = Reward(first.RewardType);

  Press(gift, "BtnClaimDouble");
  FinishVideo(false);
  EXPECT_TRUE(IsOpen("GiftWindow"));
  EXPECT_EQ(GiftMgr::Instance().GetGiftData(0)->State(), GiftState::CanTaken);

  Press(gift, "BtnClaimDouble");
  FinishVideo(true);
  EXPECT_FALSE(IsOpen("GiftWindow"));
  EXPECT_FLOAT_EQ(Reward(first.RewardType) - before, static_cast<float>(2 * first.Value));
  EXPECT_EQ(GiftMgr::Instance().CurrentId(), 1);
}

TEST_F(PopupRewardsTest, AfterTheLastGiftTheCountdownIsHiddenAndStill) {
  GiftMgr& chain = GiftMgr::Instance();
  for (const auto& data : chain.GiftDataList()) {
    // Puts each gift straight into the claimable state instead of waiting out its time. The list
    // is walked in chain order, because every claim moves the current id on by one.
    data->SetState(GiftState::CanTaken);
    chain.GetReward(data.get(), 1);
  }
  // With every gift taken the id is one past the last index, for example 6 for gifts 0 to 5. It
  // matches no gift, so the window has no current data.
  ASSERT_EQ(chain.CurrentId(), static_cast<int>(chain.GiftDataList().size()));
  GiftWindow* gift = OpenGift();
  EXPECT_EQ(gift->currentData, nullptr);
  EXPECT_FALSE(Visible(gift, "Time"));
  EXPECT_TRUE(Visible(gift, "Tip"));
  EXPECT_EQ(TextAt(gift, "Title/Text"), "PLAY FOR GIFTS");
  Host().Advance(2.0);
  EXPECT_EQ(gift->timer, 0.0f) << "no current gift, no countdown";
  for (int i = 0; i < static_cast<int>(gift->giftItemList.size()); ++i) {
    EXPECT_TRUE(RowShows(gift, i, "Taken")) << i;
    EXPECT_FALSE(RowShows(gift, i, "IsCurrent")) << i;
  }
}

TEST_F(PopupRewardsTest, ClosingTheGiftWindowLetsTheGroupUpgradeStepFollow) {
  GiftWindow* gift = OpenGift();
  GuideMgr& guide = GuideMgr::Instance();
  // Marks the earlier guide steps as done, and the gold below makes the Tap group upgrade
  // affordable. With both in place, the open window is what still holds the step back.
  for (GuideId done : {GuideId::Energy, GuideId::WarmUp, GuideId::UpgradeCount, GuideId::Gift})
    guide.GetGuideInfo(done)->CompleteEnforce(false);
  CurrencyMgr::Instance().AddGold(1e9);
  Host().Advance(0.5);
  ASSERT_TRUE(PersonMgr::Instance().GetGroupUpgradesData(GroupUpgradeType::Tap)->CanLevelUp());
  EXPECT_EQ(guide.GetGuideInfo(GuideId::UpgradeToGroup)->GuideState(), State::NotStart)
      << "not while the window covers the main screen";
  Press(gift, "BtnClose");
  // The step is not expected in the same frame as the press; the second leaves time for the window
  // to close and the guide to look again.
  Host().Advance(1.0);
  EXPECT_EQ(guide.GetGuideInfo(GuideId::UpgradeToGroup)->GuideState(), State::Starting);
}

}  // namespace
