#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Clock.h"
#include "engine/platform/StoreReview.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/res/Resources.h"
#include "game/frame/Send.h"
#include "game/screens/GuideWindow.h"
#include "game/services/RateMgr.h"
#include "game/services/SdkSettings.h"
#include "game/windows/BaseWindow.h"
#include "game/windows/WindowMgr.h"
#include "support/GameRunFixture.h"
#include "support/ShippedResources.h"

namespace {

// Stands in for the game's rating window, which RateMgr reaches only by name: counts its openings.
class StandInRateWindow : public BaseWindow {
 public:
  // Belongs to the window object, so it is 0 again after a restart, whereas the rate count is kept
  // in the store.
  int opens = 0;
  void OnOpen() override { ++opens; }
};

// A game run whose resources are the shipped ones plus a rating window template of its own, in a
// folder of this process (other test runs may share the temporary folder).
class RateTest : public GameRunFixture {
 protected:
  void SetUp() override {
    saved_ = SdkSettings::Current();
    previousRoot_ = ShippedResources();
    GameRunFixture::SetUp();
    // A failed ASSERT in the base set-up only returns from that function, so it has to be asked
    // for here.
    if (HasFatalFailure()) return;
    root_ = std::filesystem::path(::testing::TempDir()) /
            ("pulsegym_rate_" + std::to_string(getpid()) + "_" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // The copy below does not overwrite existing files but reports an error, so the folder must
    // not exist yet.
    std::filesystem::remove_all(root_);
    std::filesystem::copy(ShippedResources(), root_, std::filesystem::copy_options::recursive);
    // The temporary stream closes at the end of this statement, so the template is complete on
    // disk before anything loads it.
    std::ofstream(root_ / "ui" / "Win_RateWindow.json")
        << R"({"name": "Win_RateWindow", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
              "components": [{"type": "WindowInfo", "mask": true}, {"type": "StandInRateWindow"}],
              "children": [{"name": "BtnYes"}, {"name": "BtnNo"}]})";
    engine::Resources::SetRoot(root_);
    // The name must equal the component type written in the template above, or the window comes up
    // without its counter.
    engine::ComponentRegistry::Register<StandInRateWindow>("StandInRateWindow");
  }
  void TearDown() override {
    // The run ends first, while its resource folder still exists; the folder is deleted last, once
    // the root points elsewhere.
    GameRunFixture::TearDown();
    SdkSettings::Current() = saved_;
    engine::StoreReview::SetStorePage("");
    engine::StoreReview::SetLaunchEnabled(false);
    engine::Resources::SetRoot(previousRoot_);
    std::filesystem::remove_all(root_);
  }

  RateMgr& Rate() { return *RateMgr::Instance(); }
  // Boots and completes the tutorial step the first start shows: a prompt waits while one is up.
  void Boot() {
    // Hides the fixture's Boot of the same name, so it must be called with its qualifier here.
    GameRunFixture::Boot();
    GuideWindow* guide = GuideWindow::Instance();
    // A failure returns from this helper only; the calling test carries on.
    ASSERT_NE(guide, nullptr);
    // Ten steps at most, so a guide that never finishes fails the assertion below instead of
    // looping forever.
    for (int step = 0; step < 10 && guide->isGuiding; ++step) guide->OnBtnTarget();
    ASSERT_FALSE(guide->isGuiding);
  }

  StandInRateWindow* Window() {
    return dynamic_cast<StandInRateWindow*>(WindowMgr::Instance().GetWindow("RateWindow"));
  }
  int PromptsShown() {
    StandInRateWindow* window = Window();
    // A missing window gives -1, so it cannot pass for a window that was never opened.
    return window ? window->opens : -1;
  }
  // The player answers "BtnNo": the window only closes.
  void Decline() { WindowMgr::Instance().CloseWindow("RateWindow"); }
  // The player answers "BtnYes": the window closes, then the game is rated.
  void Accept() {
    WindowMgr::Instance().CloseWindow("RateWindow");
    Rate().Rate();
  }

  SdkSettings saved_;
  std::filesystem::path root_;
  std::filesystem::path previousRoot_;
};

TEST_F(RateTest, PromptOpensAtTheFourthFifteenthAndThirtiethDayOnly) {
  Boot();
  struct Step {
    int day;
    int promptsAfter;
  };
  // Each pair holds the day and the total of prompts after it: day 14 leaves the total at 1, day
  // 15 raises it to 2, and day 60 leaves it at 3.
  const Step steps[] = {{1, 0},  {2, 0},  {3, 0},  {4, 1},  {5, 1},  {14, 1},
                        {15, 2}, {20, 2}, {29, 2}, {30, 3}, {31, 3}, {60, 3}};
  int shownBefore = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("day " + std::to_string(s.day));
    Rate().OnDayWindowClosed(0, s.day);
    EXPECT_EQ(PromptsShown(), s.promptsAfter);
    EXPECT_EQ(Rate().RateCount(), s.promptsAfter);
    // Open only on a step that raised the total: on day 4 1 > 0 holds, on day 5 1 > 1 does not.
    EXPECT_EQ(WindowMgr::Instance().IsOpen("RateWindow"), s.promptsAfter > shownBefore);
    shownBefore = s.promptsAfter;
    // Closes the window before the next day, so that IsOpen speaks for that step alone.
    Decline();
  }
  EXPECT_EQ(Host().Store().GetInt("RateCountKey", -1), 3);
  EXPECT_EQ(Host().Store().GetString("LastRateTimeKey", ""), std::to_string(Rate().LastOpenRateWindowTime()));
}

TEST_F(RateTest, OtherPeoplesDaysNeverPrompt) {
  Boot();
  // Day 30 would prompt for person 0, so the person alone is what keeps the window shut.
  for (int person : {1, 2, 5}) Rate().OnDayWindowClosed(person, 30);
  EXPECT_EQ(PromptsShown(), 0);
  EXPECT_FALSE(WindowMgr::Instance().IsOpen("RateWindow"));
  EXPECT_EQ(Rate().RateCount(), 0);
}

TEST_F(RateTest, AfterAYesNoMilestoneOpensTheWindowAgain) {
  Boot();
  Rate().ShowRate(4);
  ASSERT_TRUE(WindowMgr::Instance().IsOpen("RateWindow"));
  Accept();
  EXPECT_EQ(Host().Store().GetInt("HasRating", 0), 1);
  EXPECT_EQ(engine::StoreReview::RequestCount(), 1);
  // No page is set in this test, so the request is counted but ends in this log line.
  EXPECT_EQ(log_.Count("store review: no store page is configured"), 1u);
  Rate().ShowRate(15);
  Rate().ShowRate(30);
  EXPECT_EQ(PromptsShown(), 1);
  EXPECT_FALSE(WindowMgr::Instance().IsOpen("RateWindow"));
  EXPECT_EQ(Rate().RateCount(), 1) << "the count stays where it was";

  Host().Restart();
  Host().Frames(3);
  // The yes is read back from the store by the new run, and blocks day 30 again.
  EXPECT_TRUE(Rate().HasRated());
  Rate().ShowRate(30);
  EXPECT_EQ(PromptsShown(), 0) << "a new run, a new window, never opened";
}

// Something on screen that a prompt must not hide under (a tutorial step) holds the prompt back;
// it opens, once, on the first frame the screen is free.
TEST_F(RateTest, ABlockedPromptWaitsAndOpensOnceTheScreenIsFree) {
  Boot();
  bool blocked = true;
  // Replaces the real check with the local flag, captured by reference so that changing it below
  // takes effect.
  Rate().isPromptBlocked = [&blocked] { return blocked; };
  Rate().ShowRate(4);
  Host().Frames(3);
  EXPECT_TRUE(Rate().IsPromptWaiting());
  EXPECT_FALSE(WindowMgr::Instance().IsOpen("RateWindow"));
  EXPECT_EQ(Rate().RateCount(), 0) << "not counted before it is shown";
  // A second call while one prompt waits adds neither another log line nor, later, another window.
  Rate().ShowRate(5);
  EXPECT_EQ(log_.Count("RateMgr: a guide step is on screen; the rating prompt waits for it"), 1u);

  blocked = false;
  Host().Frames(1);
  EXPECT_TRUE(WindowMgr::Instance().IsOpen("RateWindow"));
  EXPECT_FALSE(Rate().IsPromptWaiting());
  EXPECT_EQ(Rate().RateCount(), 1);
  Decline();
  Host().Frames(3);
  EXPECT_EQ(PromptsShown(), 1) << "one prompt for the two checks that waited";
}

TEST_F(RateTest, FirstStartTimeIsWrittenOnceAndKept) {
  Boot();
  const std::string first = Host().Store().GetString("FirstTimeKey", "");
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, std::to_string(Rate().FirstTime()));
  // Three days, 259200 seconds, so the second start has a clearly later time than the first.
  engine::Clock::Advance(3 * 86400.0);
  Host().Restart();
  Host().Frames(3);
  EXPECT_EQ(Host().Store().GetString("FirstTimeKey", ""), first);
  EXPECT_EQ(Rate().FirstTime(), std::stoll(first));
  EXPECT_GT(Rate().OpenGameTime(), Rate().FirstTime());
}

TEST_F(RateTest, UnreadableStoredTimesFallBackWithAnErrorLine) {
  Host().Store().SetString("FirstTimeKey", "yesterday");
  // Begins with digits on purpose: the whole text must be a number, so "12x" is refused and not
  // read as 12.
  Host().Store().SetString("LastRateTimeKey", "12x");
  Boot();
  EXPECT_EQ(log_.Count("RateMgr: FirstTimeKey does not hold a time"), 1u);
  EXPECT_EQ(log_.Count("RateMgr: LastRateTimeKey does not hold a time"), 1u);
  // An unreadable first time is replaced by the time of this start and written back, while an
  // unreadable last time becomes 0, the same as never opened.
  EXPECT_EQ(Rate().FirstTime(), Rate().OpenGameTime());
  EXPECT_EQ(Host().Store().GetString("FirstTimeKey", ""), std::to_string(Rate().FirstTime()));
  EXPECT_EQ(Rate().LastOpenRateWindowTime(), 0);
}

TEST_F(RateTest, TimeQueriesMeasureFromTheirOwnMoments) {
  Boot();
  EXPECT_FALSE(Rate().IsTimeToOpen());
  EXPECT_TRUE(Rate().IsLeaveTimeReach()) << "never opened: the last time is 1970";
  EXPECT_TRUE(Rate().TimeLimt(1));

  engine::Clock::Advance(120.0);
  EXPECT_TRUE(Rate().IsTimeToOpen());
  Send::SendMsg(SendType::OpenGame);
  EXPECT_FALSE(Rate().IsTimeToOpen()) << "every OpenGame starts the wait again";
  // The OpenGame message has just restarted the wait, so this call opens nothing; the same call
  // 120 seconds later does.
  Rate().OpenRateWindow();
  EXPECT_EQ(PromptsShown(), 0);

  engine::Clock::Advance(120.0);
  Rate().OpenRateWindow();
  EXPECT_EQ(PromptsShown(), 1);
  EXPECT_FALSE(Rate().IsLeaveTimeReach());
  // One second short of eight hours, 28800 seconds, since the window opened; the next second
  // reaches the limit exactly.
  engine::Clock::Advance(28799.0);
  EXPECT_FALSE(Rate().IsLeaveTimeReach());
  engine::Clock::Advance(1.0);
  EXPECT_TRUE(Rate().IsLeaveTimeReach());
  // The argument is in hours and the answer is true while less time has passed. The clock has
  // moved 120 + 120 + 28800 = 29040 seconds since Boot, which is over 8 hours (28800) but under 9
  // (32400).
  EXPECT_FALSE(Rate().TimeLimt(8));
  EXPECT_TRUE(Rate().TimeLimt(9));
}

TEST_F(RateTest, StoreReviewOpensOnlyConfiguredWebPagesAndNeverInTests) {
  // Has to be set before Boot, which hands the page on to the store review.
  SdkSettings::Current().storePageUrl = "https://store.example/pulse-gym";
  Boot();
  Rate().Rate();
  EXPECT_EQ(log_.Count("store review: would open the store page https://store.example/pulse-gym"), 1u);
  // Launching stays disabled in the tests, so the address is only logged as one that would be
  // opened.
  EXPECT_EQ(log_.Count("store review: opened"), 0u);
}

TEST(StoreReviewTest, OnlyHttpAndHttpsAddressesAreAccepted) {
  struct Case {
    const char* url;
    bool accepted;
  };
  // The scheme may be in either case, but a host must follow it. A space or line break anywhere
  // refuses the address, as does a leading dash, which a command line could take for an option.
  const Case cases[] = {
      {"https://store.example/app?id=1", true},
      {"HTTP://store.example", true},
      {"http://", false},
      {"https:///path", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"--help", false},
      {"https://store.example/a b", false},
      {"https://store.example/\n--x", false},
      {"market://details?id=x", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(engine::StoreReview::IsAcceptedUrl(c.url), c.accepted);
  }
}

TEST_F(RateTest, ARefusedStorePageIsLoggedAndLeavesNone) {
  SdkSettings::Current().storePageUrl = "file:///home";
  Boot();
  EXPECT_EQ(log_.Count("store review: the store page must be an http or https address"), 1u);
  // The refused address is not kept, so the page reads as if none had been configured.
  EXPECT_EQ(engine::StoreReview::StorePage(), "");
}

}  // namespace
