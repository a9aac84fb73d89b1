#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Clock.h"
#include "engine/platform/AppEvents.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/res/Resources.h"
#include "game/economy/CurrencyMgr.h"
#include "game/tables/GroupUpgradeType.h"
#include "game/economy/PersonMgr.h"
#include "game/rewards/GiftMgr.h"
#include "game/rewards/GuideMgr.h"
#include "game/rewards/RewardMgr.h"
#include "game/rewards/SignMgr.h"
#include "game/services/SdkSettings.h"
#include "game/tables/RefGift.h"
#include "game/tables/RefSign.h"
#include "game/windows/WindowMgr.h"
#include "support/GameRunFixture.h"

namespace {

using engine::DateTime;

// The reward features inside the real game: started by Launch with the shipped tables, ticked by its
// frames, kept in the save across quitting and starting again, driven by the wall clock alone.
class RewardsRunTest : public GameRunFixture {
 protected:
  void SetUp() override {
    engine::Resources::SetRoot(PULSEGYM_SOURCE_DIR "/resources");
    GameRunFixture::SetUp();
  }

  static DateTime At(int day, int hour, int minute = 0, int second = 0) {
    return DateTime::FromParts(kStartYear, 12, day, hour, minute, second);
  }
  void ReopenAt(DateTime when) {
    Host().Quit();
    engine::Clock::Set(when);
    Boot();
  }
  static RewardData& Kind(RewardType type) { return *RewardMgr::Instance().GetRewardData(type); }
  static SignState DayState(int day) { return SignMgr::Instance().GetSignInfo(day)->SignState(); }
};

TEST_F(RewardsRunTest, StartUpBuildsEveryFeatureFromTheTables) {
  Boot();
  EXPECT_NE(SignMgr::Instance().GetSignInfo(SignMgr::SignDayCount), nullptr);
  EXPECT_EQ(DayState(1), SignState::CanSign);
  EXPECT_EQ(GiftMgr::Instance().GiftDataList().size(), RefGift::cacheMap.size());
  EXPECT_EQ(GiftMgr::Instance().GetGiftData(0)->State(), GiftState::ReducingTime);
  EXPECT_EQ(GuideMgr::Instance().GuideDataList().size(), static_cast<std::size_t>(EnumCount<GuideId>()));
  for (RewardType type :
       {RewardType::AddEnergy, RewardType::Spin, RewardType::AutoClick, RewardType::DoubleEnergy}) {
    EXPECT_FALSE(Kind(type).IsReward());
  }
}

TEST_F(RewardsRunTest, SignInFollowsTheCalendarAcrossRestartsAndRegainedFocus) {
  Boot();
  const RefSign& first = *RefSign::GetRef(1);
  const float before = Kind(first.RewardType).RewardValue();
  ASSERT_TRUE(SignMgr::Instance().TrySign(1));
  EXPECT_GT(Kind(first.RewardType).RewardValue(), before);

  ReopenAt(At(23, 23, 30));
  EXPECT_EQ(SignMgr::Instance().SignDay(), 1);
  EXPECT_EQ(DayState(2), SignState::SignLock);
  EXPECT_FALSE(SignMgr::Instance().TrySign(1));

  App().SetFocus(false);
  engine::Clock::Set(At(24, 0, 5));
  App().SetFocus(true);
  EXPECT_EQ(DayState(2), SignState::CanSign) << "regaining focus on a new day refreshes the calendar";

  ReopenAt(At(20, 9));  // clock set back
  EXPECT_EQ(DayState(2), SignState::SignLock);

  for (int day = 2; day <= SignMgr::SignDayCount; ++day) {
    ReopenAt(At(24, 9).AddDays(2 * (day - 2)));  // every other day: gaps do not reset
    ASSERT_TRUE(SignMgr::Instance().TrySign(1)) << "day " << day;
  }
  ReopenAt(At(24, 22).AddDays(10));
  EXPECT_EQ(SignMgr::Instance().SignDay(), SignMgr::SignDayCount);
  EXPECT_FALSE(SignMgr::Instance().HasCanSign());
  ReopenAt(At(24, 8).AddDays(11));
  EXPECT_EQ(SignMgr::Instance().SignDay(), 0);
  EXPECT_EQ(DayState(1), SignState::CanSign);
}

TEST_F(RewardsRunTest, TheGiftChainCountsWhileClosedAndStartsOverAtMidnight) {
  Boot();
  const int firstWait = RefGift::GetRef(0)->Time * 60;
  ReopenAt(At(23, 10).AddSeconds(firstWait + 60));
  // Looked up only now: quitting ends the run and every manager with it.
  GiftMgr& gifts = GiftMgr::Instance();
  EXPECT_EQ(gifts.GetGiftData(0)->State(), GiftState::CanTaken) << "claimable on the first ticks";

  gifts.GetReward(gifts.GetGiftData(0), 1);
  ASSERT_EQ(gifts.CurrentId(), 1);
  EXPECT_EQ(gifts.GetGiftData(1)->State(), GiftState::ReducingTime);

  engine::Clock::Set(At(23, 23, 59, 58));
  Host().Advance(1.0);
  EXPECT_EQ(gifts.CurrentId(), 1);
  Host().Advance(2.0);
  EXPECT_EQ(gifts.CurrentId(), 0) << "a game left running starts the chain over after midnight";
  EXPECT_EQ(gifts.GetGiftData(0)->State(), GiftState::ReducingTime);
  EXPECT_EQ(gifts.GetGiftData(1)->State(), GiftState::Ready);
  EXPECT_EQ(gifts.RefreshTime().Date(), At(24, 0));
}

TEST_F(RewardsRunTest, AFreeSpinArrivesTenThousandEightHundredSecondsAfterTheLastOneWasUsed) {
  Boot();
  Kind(RewardType::Spin).AddReward(1);
  Kind(RewardType::Spin).UseReward(1);
  const DateTime countStart = RewardMgr::Instance().SpinTime();
  ASSERT_EQ(RewardMgr::Instance().SpinState(), FreeSpinState::Counting);

  ReopenAt(countStart.AddSeconds(10800 - 5));
  Host().Advance(3.0);
  EXPECT_EQ(Kind(RewardType::Spin).RewardValue(), 0.0f);
  EXPECT_EQ(RewardMgr::Instance().SpinState(), FreeSpinState::Counting);
  Host().Advance(3.0);
  EXPECT_EQ(Kind(RewardType::Spin).RewardValue(), 1.0f);
  EXPECT_EQ(RewardMgr::Instance().SpinState(), FreeSpinState::Ready);
}

TEST_F(RewardsRunTest, AnEnergyRewardPaysSecondsOfIncomeAndShowsTheCollectNotice) {
  engine::Prefs::SetInt("ExerciseLevel_TypeWarmUp_Id0", 2);
  Boot();
  Kind(RewardType::AddEnergy).AddReward(1);
  EXPECT_TRUE(WindowMgr::Instance().IsOpen("CollectWindow")) << "the notice the game wires in";

  int notices = 0;
  RewardMgr::Instance().screens.openCollectNotice = [&notices] { ++notices; };
  const double ips = PersonMgr::Instance().Ips();
  ASSERT_GT(ips, 0.0);
  const double gold = CurrencyMgr::Instance().Gold();
  Kind(RewardType::AddEnergy).AddReward(300);
  EXPECT_EQ(CurrencyMgr::Instance().Gold() - gold, ips * 300.0);
  EXPECT_EQ(Kind(RewardType::AddEnergy).RewardValue(), 301.0f);
  EXPECT_EQ(notices, 1);
  for (RewardType other : {RewardType::Spin, RewardType::AutoClick, RewardType::DoubleEnergy}) {
    EXPECT_FALSE(Kind(other).IsReward()) << "nothing else changes";
  }
}

// A damaged save can make the income endless (a group level far beyond any table); an energy
// reward must then leave the balance as it was rather than store a number that is not one.
// A damaged save with absurd group levels once made the income, and so an energy reward, infinite;
// stored levels are now held to their range, so the reward pays a finite amount and the balance
// stays a number that can be stored and spent.
TEST_F(RewardsRunTest, AnEnergyRewardFromADamagedSaveStillPaysAFiniteAmount) {
  for (int i = 0; i < EnumCount<GroupUpgradeType>(); ++i) {
    engine::Prefs::SetInt("LevelKey_type" + EnumName(static_cast<GroupUpgradeType>(i)), 100000);
  }
  engine::Prefs::SetInt("ExerciseLevel_TypeWarmUp_Id0", 2);
  Boot();
  const double ips = PersonMgr::Instance().Ips();
  ASSERT_TRUE(std::isfinite(ips));
  ASSERT_GT(ips, 0.0);
  int notices = 0;
  RewardMgr::Instance().screens.openCollectNotice = [&notices] { ++notices; };
  const double gold = CurrencyMgr::Instance().Gold();

  Kind(RewardType::AddEnergy).AddReward(300);
  EXPECT_EQ(CurrencyMgr::Instance().Gold(), gold + ips * 300);
  EXPECT_TRUE(std::isfinite(CurrencyMgr::Instance().Gold()));
  EXPECT_EQ(log_.Count("nothing is paid"), 0u);
  EXPECT_EQ(notices, 1);
  Host().Quit();
  EXPECT_EQ(engine::Prefs::GetString("Gold", "0"), CurrencyMgr::FormatBalance(gold + ips * 300));
}

TEST_F(RewardsRunTest, CompletingAGuideStepReportsItWithTheVersionKey) {
  Boot();
  Host().Frames(3);  // analytics come up a frame after they are asked for
  GuideMgr& guide = GuideMgr::Instance();
  if (guide.GetGuideInfo(GuideId::Energy)->GuideState() == State::NotStart) {
    ASSERT_TRUE(guide.TryStartGuide(GuideId::Energy));
  }
  ASSERT_TRUE(guide.TryCompleteGuide(GuideId::Energy));

  const std::string key = "Version_" + SdkSettings::Current().appVersion + "_GuideComplete";
  int reported = 0;
  for (const engine::AppEvent& event : engine::AppEvents::Sent()) {
    if (event.name != "GuideCompete") continue;
    ++reported;
    ASSERT_TRUE(event.parameters.has_value());
    EXPECT_EQ(event.parameters->size(), 1u);
    ASSERT_TRUE(event.parameters->contains(key));
    EXPECT_EQ(std::get<int>(event.parameters->at(key)), 1) << "Energy is reported as step 1";
  }
  EXPECT_EQ(reported, 1);

  Host().Quit();
  EXPECT_EQ(engine::Prefs::GetInt("GuideStateKey_idEnergy"), 2);
}

}  // namespace
