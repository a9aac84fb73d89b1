#include <gtest/gtest.h>

#include <string>

#include "engine/core/Clock.h"
#include "engine/platform/StoreReview.h"
#include "engine/prefs/PrefsStore.h"
#include "game/frame/Send.h"
#include "game/services/RateMgr.h"
#include "game/services/SdkSettings.h"
#include "support/GameRunFixture.h"

namespace {

constexpr const char* kWindowLine = "RateMgr: RateWindow requested";

class RateTest : public GameRunFixture {
 protected:
  void SetUp() override {
    saved_ = SdkSettings::Current();
    GameRunFixture::SetUp();
  }
  void TearDown() override {
    GameRunFixture::TearDown();
    SdkSettings::Current() = saved_;
    engine::StoreReview::SetStorePage("");
    engine::StoreReview::SetLaunchEnabled(false);
  }

  RateMgr& Rate() { return *RateMgr::Instance(); }
  std::size_t PromptsShown() const { return log_.Count(kWindowLine); }

  SdkSettings saved_;
};

TEST_F(RateTest, PromptOpensAtTheFourthFifteenthAndThirtiethDayOnly) {
  Boot();
  struct Step {
    int day;
    int promptsAfter;
  };
  const Step steps[] = {{1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}, {14, 1}, {15, 2},
                        {20, 2}, {29, 2}, {30, 3}, {31, 3}, {60, 3}};
  for (const Step& s : steps) {
    SCOPED_TRACE("day " + std::to_string(s.day));
    Rate().OnDayWindowClosed(0, s.day);
    EXPECT_EQ(PromptsShown(), static_cast<std::size_t>(s.promptsAfter));
    EXPECT_EQ(Rate().RateCount(), s.promptsAfter);
  }
  EXPECT_EQ(Host().Store().GetInt("RateCountKey", -1), 3);
  EXPECT_EQ(Host().Store().GetString("LastRateTimeKey", ""), std::to_string(Rate().LastOpenRateWindowTime()));
}

TEST_F(RateTest, OtherPeoplesDaysNeverPrompt) {
  Boot();
  for (int person : {1, 2, 5}) Rate().OnDayWindowClosed(person, 30);
  EXPECT_EQ(PromptsShown(), 0u);
  EXPECT_EQ(Rate().RateCount(), 0);
}

TEST_F(RateTest, AfterAYesNoMilestoneOpensTheWindowAgain) {
  Boot();
  Rate().ShowRate(4);
  Rate().Rate();
  EXPECT_EQ(Host().Store().GetInt("HasRating", 0), 1);
  EXPECT_EQ(engine::StoreReview::RequestCount(), 1);
  EXPECT_EQ(log_.Count("store review: no store page is configured"), 1u);
  Rate().ShowRate(15);
  Rate().ShowRate(30);
  EXPECT_EQ(PromptsShown(), 1u);
  EXPECT_EQ(Rate().RateCount(), 1) << "the count stays where it was";

  Host().Restart();
  Host().Frames(3);
  EXPECT_TRUE(Rate().HasRated());
  Rate().ShowRate(30);
  EXPECT_EQ(PromptsShown(), 0u);
}

TEST_F(RateTest, FirstStartTimeIsWrittenOnceAndKept) {
  Boot();
  const std::string first = Host().Store().GetString("FirstTimeKey", "");
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, std::to_string(Rate().FirstTime()));
  engine::Clock::Advance(3 * 86400.0);
  Host().Restart();
  Host().Frames(3);
  EXPECT_EQ(Host().Store().GetString("FirstTimeKey", ""), first);
  EXPECT_EQ(Rate().FirstTime(), std::stoll(first));
  EXPECT_GT(Rate().OpenGameTime(), Rate().FirstTime());
}

TEST_F(RateTest, UnreadableStoredTimesFallBackWithAnErrorLine) {
  Host().Store().SetString("FirstTimeKey", "yesterday");
  Host().Store().SetString("LastRateTimeKey", "12x");
  Boot();
  EXPECT_EQ(log_.Count("RateMgr: FirstTimeKey does not hold a time"), 1u);
  EXPECT_EQ(log_.Count("RateMgr: LastRateTimeKey does not hold a time"), 1u);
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
  Rate().OpenRateWindow();
  EXPECT_EQ(PromptsShown(), 0u);

  engine::Clock::Advance(120.0);
  Rate().OpenRateWindow();
  EXPECT_EQ(PromptsShown(), 1u);
  EXPECT_FALSE(Rate().IsLeaveTimeReach());
  engine::Clock::Advance(28799.0);
  EXPECT_FALSE(Rate().IsLeaveTimeReach());
  engine::Clock::Advance(1.0);
  EXPECT_TRUE(Rate().IsLeaveTimeReach());
  EXPECT_FALSE(Rate().TimeLimt(8));
  EXPECT_TRUE(Rate().TimeLimt(9));
}

TEST_F(RateTest, StoreReviewOpensOnlyConfiguredWebPagesAndNeverInTests) {
  SdkSettings::Current().storePageUrl = "https://store.example/pulse-gym";
  Boot();
  Rate().Rate();
  EXPECT_EQ(log_.Count("store review: would open the store page https://store.example/pulse-gym"), 1u);
  EXPECT_EQ(log_.Count("store review: opened"), 0u);
}

TEST(StoreReviewTest, OnlyHttpAndHttpsAddressesAreAccepted) {
  struct Case {
    const char* url;
    bool accepted;
  };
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
  EXPECT_EQ(engine::StoreReview::StorePage(), "");
}

}  // namespace
