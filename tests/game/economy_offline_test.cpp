#include <gtest/gtest.h>

#include <optional>

#include "engine/core/Clock.h"
#include "game/economy/GroupUpgradesData.h"
#include "game/economy/OfflineEarnings.h"
#include "game/economy/PersonMgr.h"
#include "game/economy_fixture.h"
#include "game/frame/Send.h"
#include "game/frame/TimeMgr.h"
#include "game/rewards/RewardMgr.h"

namespace {

constexpr double kShare = static_cast<double>(0.1f);
constexpr double kTenPercent = static_cast<double>(1.1f);

TEST(OfflineRuleTest, AbsenceIncomeLimitAndBonus) {
  EXPECT_EQ(OfflineEarnings::GetOfflineReward(119.0, 10.0, 60.0f, 10.0f), std::nullopt);
  const std::optional<double> at121 = OfflineEarnings::GetOfflineReward(121.0, 10.0, 60.0f, 10.0f);
  ASSERT_TRUE(at121);
  EXPECT_EQ(*at121, 121.0 * 10.0 * kTenPercent * kShare);
  EXPECT_NEAR(*at121, 133.1, 0.001);

  EXPECT_EQ(OfflineEarnings::GetOfflineReward(5 * 3600.0, 10.0, 60.0f, 10.0f),
            OfflineEarnings::GetOfflineReward(3600.0, 10.0, 60.0f, 10.0f))
      << "only the Offline upgrade's minutes count";
  EXPECT_NEAR(*OfflineEarnings::GetOfflineReward(3600.0, 50.0, 60.0f, 10.0f), 19800.0, 0.01);

  EXPECT_EQ(OfflineEarnings::GetOfflineReward(1e6, 0.0, 60.0f, 10.0f), std::nullopt) << "nothing bought yet";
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
    PutDays({1000});
    PutPerson(0, 0);
    PutExercises(0, {{.type = ExercisesType::WarmUp, .ips = 10}});
    TimeMgr::Instance()->Init();
    StartEconomy();
    Exercise(0, ExercisesType::WarmUp).LevelUp(1);
    ips = People().Ips();
  }

  static std::optional<double> AwayFor(double seconds) {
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
  const double limit = static_cast<double>(offline.GetValue() * 60.0f);
  const double factor = static_cast<double>(bonus.GetValue() / 100.0f + 1.0f);
  EXPECT_EQ(AwayFor(5 * 3600), limit * ips * factor * kShare);
  EXPECT_GT(limit, 3600.0);
}

}  // namespace
