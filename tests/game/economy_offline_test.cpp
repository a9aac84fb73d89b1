/*
 * Checks what a player is offered for time away from the game and what collecting the offer pays.
 * The first tests hand the rule its inputs directly: seconds away, income per second, a limit in
 * minutes and a bonus in percent. The clock tests reach the same rule through the leave and open
 * messages, with a small economy supplying the income. The last test stores an offer and reads it
 * back in another time zone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/DateTime.h"
#include "game/economy/GroupUpgradesData.h"
#include "game/economy/OfflineEarnings.h"
#include "game/economy/PersonMgr.h"
#include "game/economy_fixture.h"
#include "game/frame/Send.h"
#include "game/rewards/RewardMgr.h"
#include "game/store/TimeMgr.h"
#include "support/ScopedTimeZone.h"

namespace {

// Widened from float on purpose: 0.1f is about 0.1000000015 as a double, so the exact comparisons
// below would miss with a plain 0.1.
constexpr double kShare = static_cast<double>(0.1f);
constexpr double kTenPercent = static_cast<double>(1.1f);

TEST(OfflineRuleTest, AbsenceIncomeLimitAndBonus) {
  // 119 s would give 119 * 10 * 1.1 * 0.1 = 130.9, well over the smallest offer, so it is the
  // short absence that is refused here.
  EXPECT_EQ(OfflineEarnings::GetOfflineReward(119.0, 10.0, 60.0f, 10.0f), std::nullopt);
  const std::optional<double> at121 = OfflineEarnings::GetOfflineReward(121.0, 10.0, 60.0f, 10.0f);
  ASSERT_TRUE(at121);
  EXPECT_EQ(*at121, 121.0 * 10.0 * kTenPercent * kShare);
  EXPECT_NEAR(*at121, 133.1, 0.001);

  // A limit of 60 minutes cuts the 18000 s to 3600 s, so both calls come to about 3960.
  EXPECT_EQ(OfflineEarnings::GetOfflineReward(5 * 3600.0, 10.0, 60.0f, 10.0f),
            OfflineEarnings::GetOfflineReward(3600.0, 10.0, 60.0f, 10.0f))
      << "only the Offline upgrade's minutes count";
  EXPECT_NEAR(*OfflineEarnings::GetOfflineReward(3600.0, 50.0, 60.0f, 10.0f), 19800.0, 0.01);

  EXPECT_EQ(OfflineEarnings::GetOfflineReward(1e6, 0.0, 60.0f, 10.0f), std::nullopt) << "nothing bought yet";
  // With no bonus the tenth share of 990 is 99 and that of 1000 is 100, which is where offers
  // begin.
  EXPECT_EQ(OfflineEarnings::GetOfflineReward(990.0, 1.0, 60.0f, 0.0f), std::nullopt) << "99 is not offered";
  EXPECT_TRUE(OfflineEarnings::GetOfflineReward(1000.0, 1.0, 60.0f, 0.0f)) << "100 is";
  EXPECT_EQ(OfflineEarnings::GetOfflineReward(-3600.0, 10.0, 60.0f, 10.0f), std::nullopt) << "clock set back";
}

TEST(OfflineRuleTest, AnAmountThatIsNoNumberIsNotOffered) {
  engine::LogCapture log;
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(OfflineEarnings::GetOfflineReward(3600.0, inf, 60.0f, 10.0f), std::nullopt);
  EXPECT_EQ(OfflineEarnings::GetOfflineReward(3600.0, std::nan(""), 60.0f, 10.0f), std::nullopt);
  EXPECT_EQ(log.Count("the offline earnings came out as no number"), 2u);
}

// The game clock measures the time away from the leave and open messages.
class OfflineClockTest : public EconomyFixture {
 protected:
  void SetUp() override {
    EconomyFixture::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it has to be checked
    // before building on it.
    if (HasFatalFailure()) return;
    PutDays({1000});
    PutPerson(0, 0);
    PutExercises(0, {{.type = ExercisesType::WarmUp, .ips = 10}});
    TimeMgr::Instance()->Init();
    OfflineEarnings::ServeTimeMgr();
    StartEconomy();
    Exercise(0, ExercisesType::WarmUp).LevelUp(1);
    // Read after the level is bought, and before a test turns on a boost or an upgrade.
    ips = People().Ips();
  }

  static std::optional<double> AwayFor(double seconds) {
    // The order matters: the time away is what the clock moves between the two messages. Negative
    // seconds set the clock back.
    Send::SendMsg(SendType::LeaveGame);
    engine::Clock::Advance(seconds);
    Send::SendMsg(SendType::OpenGame);
    return OfflineEarnings::GetOfflineReward();
  }

  double ips = 0.0;
};

TEST_F(OfflineClockTest, FirstStartOffersNothing) {
  EXPECT_EQ(OfflineEarnings::GetOfflineReward(), std::nullopt) << "the game was never left";
}

TEST_F(OfflineClockTest, AmountsAt119And121SecondsAndFiveHours) {
  ASSERT_EQ(ips, 10.5);  // level 1 of 10 per second with the 5 % stretching bonus
  EXPECT_EQ(AwayFor(119), std::nullopt);
  // With 10.5 per second this is 121 * 10.5 * 1.1 * 0.1, about 139.8; the five hours below stop at
  // 3600 s and give about 4158.
  EXPECT_EQ(AwayFor(121), 121.0 * ips * kTenPercent * kShare);
  EXPECT_EQ(AwayFor(5 * 3600), 3600.0 * ips * kTenPercent * kShare);
  EXPECT_EQ(AwayFor(-600), std::nullopt) << "clock set back";
}

TEST_F(OfflineClockTest, UpgradesRaiseTheLimitAndTheBonusButTheBoostDoesNot) {
  RewardMgr::Instance().GetRewardData(RewardType::DoubleEnergy)->AddReward(10);
  EXPECT_EQ(AwayFor(3600), 3600.0 * ips * kTenPercent * kShare);

  GroupUpgradesData& offline = Group(GroupUpgradeType::Offline);
  GroupUpgradesData& bonus = Group(GroupUpgradeType::Bonus);
  offline.LevelUp();
  bonus.LevelUp();
  // Limit and factor are worked out in float and widened afterwards, because the exact comparison
  // depends on the same rounding.
  const double limit = static_cast<double>(offline.GetValue() * 60.0f);
  const double factor = static_cast<double>(bonus.GetValue() / 100.0f + 1.0f);
  EXPECT_EQ(AwayFor(5 * 3600), limit * ips * factor * kShare);
  EXPECT_GT(limit, 3600.0);
}

TEST_F(OfflineClockTest, AnOfferGoesToTheOfflineWindowAndCollectingPaysAndShowsTheNotice) {
  std::vector<double> offered;
  int notices = 0;
  People().seams.openOfflineWindow = [&](double amount) { offered.push_back(amount); };
  People().seams.openCollectWindow = [&] { ++notices; };

  Send::SendMsg(SendType::LeaveGame);
  engine::Clock::Advance(119);
  Send::SendMsg(SendType::OpenGame);
  EXPECT_TRUE(offered.empty()) << "under two minutes away nothing is offered";

  Send::SendMsg(SendType::LeaveGame);
  engine::Clock::Advance(3600);
  Send::SendMsg(SendType::OpenGame);
  // Asking again reads the same absence and opens no second window, so the list still holds one
  // entry.
  const std::optional<double> offer = OfflineEarnings::GetOfflineReward();
  ASSERT_TRUE(offer);
  EXPECT_EQ(offered, (std::vector<double>{*offer})) << "coming back offers the time away, once";

  Currency().SetGold(50.0);
  EXPECT_TRUE(OfflineEarnings::Collect(*offer, 1));
  EXPECT_EQ(Currency().Gold(), 50.0 + *offer);
  EXPECT_TRUE(OfflineEarnings::Collect(*offer, 3)) << "after a rewarded video";
  EXPECT_EQ(Currency().Gold(), 50.0 + *offer + *offer * 3);
  EXPECT_EQ(notices, 2);
}

TEST_F(OfflineClockTest, ACollectThatIsNoPositiveFiniteAmountPaysNothing) {
  int notices = 0;
  People().seams.openCollectWindow = [&] { ++notices; };
  // Starting from the largest double makes the last case count: its amount is finite and positive,
  // but added to this balance it would overflow to infinity.
  Currency().SetGold(std::numeric_limits<double>::max());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double amount;
    int times;
  };
  const Case cases[] = {{nan, 1},
                        {inf, 1},
                        {-500.0, 1},
                        {0.0, 1},
                        {500.0, 0},
                        {500.0, -3},
                        {std::numeric_limits<double>::max(), 3},
                        {std::numeric_limits<double>::max(), 1}};
  for (const Case& c : cases) {
    EXPECT_FALSE(OfflineEarnings::Collect(c.amount, c.times)) << c.amount << " x " << c.times;
  }
  EXPECT_EQ(Currency().Gold(), std::numeric_limits<double>::max());
  EXPECT_EQ(notices, 0);
  EXPECT_EQ(log_.Count("refused"), std::size(cases));
}

}  // namespace

// The time an offer was made decides which later leave is a new absence, so it must mean the same
// instant after the player's time zone changed.
TEST_F(OfflineClockTest, AStoredOfferKeepsItsInstantAcrossATimeZoneChange) {
  OfflineEarnings::StoredOffer offer;
  offer.amount = 500.0;
  {
    ScopedTimeZone home("UTC");
    offer.madeAt = engine::DateTime::FromParts(2026, 3, 1, 12, 0, 0);
    OfflineEarnings::StoreOffer(offer);
  }
  // In POSIX notation JST-9 is nine hours ahead of UTC, so an offer kept as local wall time would
  // come back 32400 s off.
  ScopedTimeZone abroad("JST-9");
  const std::optional<OfflineEarnings::StoredOffer> stored = OfflineEarnings::GetStoredOffer();
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->madeAt.SecondsSince(offer.madeAt), 0);
}
