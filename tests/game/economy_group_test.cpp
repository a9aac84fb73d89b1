/*
 * Covers the seven group upgrades: their fixed data, value and price curves, steps paid with gold,
 * steps paid with a video, and their effect on income. Start puts in an advertisement network
 * whose answer is fixed, fills the tables and brings the economy up. Upgrades begin at level 1
 * unless a level was stored beforehand. A gold step raises the level at once, whereas a video step
 * waits until the mediator reports success.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/MediationSdk.h"
#include "game/economy/GroupUpgradesData.h"
#include "game/economy/PersonMgr.h"
#include "game/economy_fixture.h"
#include "game/frame/Send.h"
#include "game/services/AdMediator.h"
#include "game/store/LocalDataBuffer.h"

namespace {

// A network that always (or never) has a rewarded video and shows nothing.
class FixedAdNetwork : public engine::MediationSdk {
 public:
  explicit FixedAdNetwork(bool available) : available_(available) {}
  void SetClientSideCallbacks(bool) override {}
  void ValidateIntegration() override {}
  void Init(const std::string&) override {}
  bool IsInitialized() const override { return true; }
  void LoadInterstitial() override {}
  bool IsInterstitialReady() const override { return false; }
  void ShowInterstitial() override {}
  bool IsRewardedVideoAvailable() const override { return available_; }
  // Does nothing, so no reward arrives by itself and a test decides when the video counts as
  // watched.
  void ShowRewardedVideo() override {}
  void LoadBanner(engine::BannerSize, engine::BannerPosition) override {}
  void DisplayBanner() override {}
  void HideBanner() override {}
  void Update(double) override {}

 private:
  bool available_;
};

struct GroupRecorder {
  int levelChanges = 0;
  int tips = 0;
  void OnGroups(const Payload&) { ++levelChanges; }
  void OnTip(const Payload&) { ++tips; }
  GroupRecorder() {
    Send::RegisterMsg(SendType::GroupsLevelChange, BroadcastCallBack::Of<&GroupRecorder::OnGroups>(this));
    Send::RegisterMsg(SendType::ShowTip, BroadcastCallBack::Of<&GroupRecorder::OnTip>(this));
  }
  ~GroupRecorder() {
    Send::UnregisterMsg(SendType::GroupsLevelChange, BroadcastCallBack::Of<&GroupRecorder::OnGroups>(this));
    Send::UnregisterMsg(SendType::ShowTip, BroadcastCallBack::Of<&GroupRecorder::OnTip>(this));
  }
};

class GroupUpgradeTest : public EconomyFixture {
 protected:
  void Start(bool adAvailable = false) {
    // In place before the economy comes up, so the chosen answer holds from the first time
    // availability is asked for.
    engine::MediationSdk::Install(std::make_unique<FixedAdNetwork>(adAvailable));
    PutDays({1000});
    PutPerson(0, 0);
    PutExercises(0, {{.type = ExercisesType::WarmUp, .ips = 10, .category = GroupUpgradeType::Stretching}});
    StartEconomy();
  }
};

TEST_F(GroupUpgradeTest, TheSevenUpgradesInScreenOrder) {
  Start();
  struct Row {
    GroupUpgradeType type;
    const char* name;
    const char* desc;
    int maxLevel;
    bool enableAd;
    bool useForExercise;
  };
  const Row rows[] = {
      {GroupUpgradeType::Tap, "ACTIVITY TAP", "Every click", 100, true, false},
      {GroupUpgradeType::Offline, "OFFLINE TIME BONUS", "Offline time bonus", 27, true, false},
      {GroupUpgradeType::Bonus, "OFFLINE EARNING", "Offline earning per min", 27, true, false},
      {GroupUpgradeType::Stretching, "Stretching", "Stretching group bonus", 27, false, true},
      {GroupUpgradeType::Aerobic, "Aerobic", "Aerobic group bonus", 27, false, true},
      {GroupUpgradeType::Anaerobic, "Anaerobic", "Anaerobic group bonus", 27, false, true},
      {GroupUpgradeType::Shaping, "Shaping", "Shaping group bonus", 27, false, true},
  };
  const auto& list = People().GroupUpgradesDataList();
  // Fatal on purpose: the loop uses the list's index on rows, and a longer list would read past
  // its end.
  ASSERT_EQ(list.size(), 7u);
  for (std::size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(list[i]->UpgradeType(), rows[i].type);
    EXPECT_EQ(list[i]->Name(), rows[i].name);
    EXPECT_EQ(list[i]->Desc(), rows[i].desc);
    EXPECT_EQ(list[i]->MaxLevel(), rows[i].maxLevel);
    EXPECT_EQ(list[i]->EnableAd(), rows[i].enableAd);
    EXPECT_EQ(list[i]->IsUseForExercise(), rows[i].useForExercise);
    EXPECT_EQ(list[i]->CurrentLevel(), 1);
  }
  EXPECT_EQ(Group(GroupUpgradeType::Aerobic).GetCost(), 25000.0);
  EXPECT_EQ(Group(GroupUpgradeType::Shaping).GetCost(), 75000.0);
}

TEST_F(GroupUpgradeTest, ValuesAndPricesInSinglePrecision) {
  Start();
  GroupUpgradesData& tap = Group(GroupUpgradeType::Tap);
  EXPECT_EQ(tap.GetValue(), 100.0f);
  EXPECT_EQ(tap.GetCost(), 2000.0);
  EXPECT_EQ(tap.GetValueAdd(), 50.0);
  EXPECT_EQ(tap.GetValue(2), 150.0f);
  // The value grows by half per level: 100 × 1.5^9 = 3844.3359375. Powers of 1.5 this small are
  // exact in a float, so equality holds; the curves below grow by a tenth, which is not exact, and
  // are compared with a tolerance.
  EXPECT_EQ(tap.GetValue(10), 3844.3359375f);

  GroupUpgradesData& offline = Group(GroupUpgradeType::Offline);
  EXPECT_EQ(offline.GetValue(1), 60.0f);
  // 26 steps of a tenth on 60: 60 × 1.1^26 is about 715.09.
  EXPECT_NEAR(offline.GetValue(27), 715.091, 0.0005);

  GroupUpgradesData& stretching = Group(GroupUpgradeType::Stretching);
  EXPECT_EQ(stretching.GetValue(1), 5.0f);
  EXPECT_NEAR(stretching.GetValue(2), 5.5, 1e-6);
  EXPECT_NEAR(stretching.GetValue(27), 59.59, 0.005);
  EXPECT_EQ(stretching.GetCost(), 10000.0);
  stretching.LevelUp();
  // 10000 × 1.9f, the power rounded to single precision before the double product.
  EXPECT_EQ(stretching.GetCost(), 18999.999761581421);
  EXPECT_EQ(stretching.GetCost(), 10000.0 * static_cast<double>(1.9f));
}

TEST_F(GroupUpgradeTest, GoldStepsPayAndRaiseTheLevel) {
  Start();
  GroupUpgradesData& tap = Group(GroupUpgradeType::Tap);
  int rowRefreshes = 0;
  tap.OnLevelChange.Add([&] { ++rowRefreshes; });
  GroupRecorder recorder;

  // One short of the first price of 2000. The refusal must come without the tip and log entry that
  // a failed gold payment leaves.
  Currency().SetGold(1999.0);
  EXPECT_FALSE(tap.CanLevelUp());
  EXPECT_FALSE(tap.TryLevelUp());
  EXPECT_EQ(recorder.tips, 0) << "a group row fails quietly";
  EXPECT_EQ(log_.Count("Not Enough Gold"), 0u);

  // Exactly two steps: 2000 for the first and 4000 for the second. It stops at level 3, the first
  // level whose next step needs a video.
  Currency().SetGold(6000.0);
  EXPECT_TRUE(tap.CanLevelUp());
  EXPECT_TRUE(tap.TryLevelUp());
  EXPECT_TRUE(tap.TryLevelUp());
  EXPECT_EQ(tap.CurrentLevel(), 3);
  EXPECT_EQ(Currency().Gold(), 0.0);
  EXPECT_EQ(rowRefreshes, 2);
  EXPECT_EQ(recorder.levelChanges, 2);
  EXPECT_EQ(LocalDataBuffer::GetInt("LevelKey_typeTap", 0), 3);
}

TEST_F(GroupUpgradeTest, EveryThirdStepOfTheFirstThreeIsAnAdvertisement) {
  Start(false);
  for (GroupUpgradeType type : {GroupUpgradeType::Tap, GroupUpgradeType::Offline, GroupUpgradeType::Bonus,
                                GroupUpgradeType::Stretching}) {
    GroupUpgradesData& group = Group(type);
    std::vector<int> adLevels;
    for (int level = 1; level <= 9; ++level) {
      // The upgrade already stands at level 1, so the first round only looks. LevelUp is free and
      // skips the video, which lets the loop walk past the advertisement levels.
      if (level > 1) group.LevelUp();
      if (group.IsAdLevel()) adLevels.push_back(level);
    }
    const bool usesAds = type != GroupUpgradeType::Stretching;
    const std::vector<int> expected = usesAds ? std::vector<int>{3, 6, 9} : std::vector<int>{};
    EXPECT_EQ(adLevels, expected) << EnumName(type);
  }

  GroupUpgradesData& tap = Group(GroupUpgradeType::Tap);  // at level 9, an advertisement step
  Currency().SetGold(1e12);
  EXPECT_FALSE(tap.CanLevelUp()) << "no video: gold does not help";
  EXPECT_FALSE(tap.TryLevelUp());
  EXPECT_EQ(tap.CurrentLevel(), 9);
  EXPECT_EQ(Currency().Gold(), 1e12);
}

TEST_F(GroupUpgradeTest, AnAdvertisementStepRisesOnlyWhenTheRewardArrives) {
  Start(true);
  GroupUpgradesData& bonus = Group(GroupUpgradeType::Bonus);
  // Jumps straight to an advertisement level. With a video ready and no gold at all, the step can
  // still be started: TryLevelUp returns true for having asked for the video, not for a raised
  // level.
  bonus.SetCurrentLevel(3);
  EXPECT_TRUE(bonus.CanLevelUp()) << "a ready video, whatever the balance";
  EXPECT_TRUE(bonus.TryLevelUp());
  EXPECT_EQ(bonus.CurrentLevel(), 3) << "still waiting for the video";
  // The mediator remembers what the video is for, and AdSuccess below relies on it to reach the
  // waiting upgrade.
  EXPECT_EQ(AdMediator::Instance().adType, ADType::GeneralUpgrade);
  AdMediator::Instance().AdSuccess();
  EXPECT_EQ(bonus.CurrentLevel(), 4);
  EXPECT_EQ(Currency().Gold(), 0.0);
}

TEST_F(GroupUpgradeTest, AStoredLevelAboveTheMaximumIsKeptAndCountsAsMaximum) {
  // Stored before Start so that it is loaded. The maximum is 27, and 30 is neither cut back nor
  // seen as having room left, so the limit has to be tested as at or above, not as equal.
  LocalDataBuffer::SetInt("LevelKey_typeOffline", 30);
  Start();
  GroupUpgradesData& offline = Group(GroupUpgradeType::Offline);
  EXPECT_EQ(offline.CurrentLevel(), 30);
  EXPECT_TRUE(offline.IsMaxLevel());
  Currency().SetGold(1e300);
  EXPECT_FALSE(offline.CanLevelUp());
  EXPECT_FALSE(offline.TryLevelUp());
  EXPECT_EQ(offline.CurrentLevel(), 30);
}

TEST_F(GroupUpgradeTest, AFamilyBonusRaisesTheIncomeOfItsExercises) {
  Start();
  Exercise(0, ExercisesType::WarmUp).LevelUp(10);
  const double before = People().Ips();
  // Ten levels at 10 each make 100, and Stretching at level 1 adds 5 %.
  EXPECT_EQ(before, static_cast<double>(1.05f * 100.0f));
  Group(GroupUpgradeType::Aerobic).LevelUp();
  EXPECT_EQ(People().Ips(), before) << "another family's bonus changes nothing here";
  Group(GroupUpgradeType::Stretching).LevelUp();
  // Repeats the calculation in the same order and in floats, so equality can be asked for. At
  // level 2 the bonus is about 5.5 %, which takes the income from about 105 to about 105.5.
  EXPECT_EQ(People().Ips(),
            static_cast<double>((Group(GroupUpgradeType::Stretching).GetValue() / 100.0f + 1.0f) * 100.0f));
  EXPECT_GT(People().Ips(), before);
}

}  // namespace
