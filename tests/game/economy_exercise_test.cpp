/*
 * Follows a person's exercises through pricing, planning, buying, unlocking and income, with the
 * real managers running on small tables. A test fills the tables and stores the upgrade mode, then
 * starts the economy, which loads levels and makes the first plan. That plan, CurrentUpgradeInfo,
 * holds how many levels the next press buys and at what price; a change of gold or of mode works
 * it out again, and TryLevelUp carries it out. Prices are small whole numbers, so sums can be
 * compared exactly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/economy/ExerciseData.h"
#include "game/economy/PersonData.h"
#include "game/economy/PersonMgr.h"
#include "game/economy_fixture.h"
#include "game/frame/Send.h"
#include "game/store/LocalDataBuffer.h"

namespace {

// Writes messages of three types into one list, so a test can check their order across types and
// not just their number. It is registered by address and must stay where it was created.
struct BusRecorder {
  std::vector<std::string> seen;
  void OnGold(const Payload&) { seen.push_back("GoldChange"); }
  void OnLevel(const Payload& p) {
    seen.push_back("ExerciseLevelChange:" + EnumName(PayloadAt<ExerciseData*>(p, 0)->ExercisesType()));
  }
  void OnUnlock(const Payload& p) {
    seen.push_back("ExerciseUnlock:" + EnumName(PayloadAt<ExerciseData*>(p, 0)->ExercisesType()));
  }
  BusRecorder() {
    Send::RegisterMsg(SendType::GoldChange, BroadcastCallBack::Of<&BusRecorder::OnGold>(this));
    Send::RegisterMsg(SendType::ExerciseLevelChange, BroadcastCallBack::Of<&BusRecorder::OnLevel>(this));
    Send::RegisterMsg(SendType::ExerciseUnlock, BroadcastCallBack::Of<&BusRecorder::OnUnlock>(this));
  }
  ~BusRecorder() {
    Send::UnregisterMsg(SendType::GoldChange, BroadcastCallBack::Of<&BusRecorder::OnGold>(this));
    Send::UnregisterMsg(SendType::ExerciseLevelChange, BroadcastCallBack::Of<&BusRecorder::OnLevel>(this));
    Send::UnregisterMsg(SendType::ExerciseUnlock, BroadcastCallBack::Of<&BusRecorder::OnUnlock>(this));
  }
};

class ExerciseTest : public EconomyFixture {
 protected:
  // One person whose warm-up costs 10, 15, 20 … (BaseCost 10, Coeff 2); the day table's first
  // target is `firstNeed` levels.
  void Start(int firstNeed = 1000, int warmUpCap = 1000, UpgradeCount mode = UpgradeCount::One) {
    PutDays({firstNeed, firstNeed + 1000});
    PutPerson(0, 0);
    PutExercises(
        0, {{.type = ExercisesType::WarmUp, .baseCost = 10, .coeff = 2, .ips = 3, .levelCap = warmUpCap}});
    // Stored before StartEconomy, so that the very first plan already follows this mode without a
    // mode message having been sent.
    LocalDataBuffer::SetInt("UpgradeCountKey", static_cast<int>(mode));
    StartEconomy();
  }

  // What the main window does when its mode button is pressed.
  static void SetMode(UpgradeCount mode) {
    // The store is written before the message goes out, so a listener that reads the key while
    // handling the message finds the new mode.
    LocalDataBuffer::SetInt("UpgradeCountKey", static_cast<int>(mode));
    Send::SendMsg(SendType::UpgradeCountChange, Payload{mode});
  }

  static ExerciseData& WarmUp() { return Exercise(0, ExercisesType::WarmUp); }
  // Refers to the live plan rather than a copy, so each call shows the result of the latest
  // re-planning.
  static const UpgradeInfo& Plan() { return WarmUp().CurrentUpgradeInfo; }
};

TEST_F(ExerciseTest, StepPricesRiseLinearlyAndTenSumsTheSteps) {
  Start(1000, 1000, UpgradeCount::Ten);
  EXPECT_EQ(WarmUp().GetCost(0), 10.0);
  EXPECT_EQ(WarmUp().GetCost(1), 15.0);
  EXPECT_EQ(WarmUp().GetCost(2), 20.0);
  EXPECT_EQ(Plan().AddLevel, 10);
  // The steps cost 10, 15, … 55, which add up to 10 × (10 + 55) / 2 = 325.
  EXPECT_EQ(Plan().Cost, 325.0);
  EXPECT_FALSE(Plan().CanUpgrade);

  Currency().SetGold(325.0);
  EXPECT_TRUE(Plan().CanUpgrade) << "every gold change re-plans";
  ASSERT_TRUE(WarmUp().TryLevelUp());
  EXPECT_EQ(WarmUp().CurrentLevel(), 10);
  EXPECT_EQ(Currency().Gold(), 0.0);
  EXPECT_EQ(LocalDataBuffer::GetInt("ExerciseLevel_TypeWarmUp_Id0", -1), 10);
}

TEST_F(ExerciseTest, TenStopsAtTheDayTargetAndAtTheCap) {
  Start(3, 1000, UpgradeCount::Ten);
  EXPECT_EQ(Person(0).CurrentDayInfo().NextDayLeft(), 3);
  EXPECT_EQ(Plan().AddLevel, 3);
  EXPECT_EQ(Plan().Cost, 10.0 + 15.0 + 20.0);
  Host().Restart();

  Start(1000, 2, UpgradeCount::Ten);
  EXPECT_EQ(Plan().AddLevel, 2);
  EXPECT_EQ(Plan().Cost, 25.0);
}

TEST_F(ExerciseTest, MaxBuysWhatTheGoldCoversAndExactlyThatMany) {
  Start(20, 1000, UpgradeCount::Max);
  Currency().SetGold(180.0);  // 10 + 15 + … + 40 = 175; the eighth step (45) is out of reach
  EXPECT_EQ(Plan().AddLevel, 7);
  EXPECT_EQ(Plan().Cost, 175.0);
  EXPECT_TRUE(Plan().CanUpgrade);
  // Paying 175 broadcasts the gold change, and that re-plans in the middle of the purchase: with 5
  // gold left and the level still 0, the new plan is one level. The number of levels therefore has
  // to be taken before the payment, or 1 would be added instead of the 7 paid for.
  ASSERT_TRUE(WarmUp().TryLevelUp());
  EXPECT_EQ(WarmUp().CurrentLevel(), 7) << "the payment re-planned, but the paid plan's levels are added";
  EXPECT_EQ(Currency().Gold(), 5.0);

  EXPECT_EQ(Plan().AddLevel, 1) << "not even one step is affordable now";
  EXPECT_EQ(Plan().Cost, WarmUp().GetCost(7));
  EXPECT_FALSE(Plan().CanUpgrade);
  EXPECT_FALSE(WarmUp().TryLevelUp());
  EXPECT_EQ(WarmUp().CurrentLevel(), 7);
}

TEST_F(ExerciseTest, MaxNeverPlansMoreThanAHundredLevels) {
  Start(100000, 100000, UpgradeCount::Max);
  // Gold, day target and level cap are all far out of the way here, so the limit of 100 levels a
  // press is the only one that can bind.
  Currency().SetGold(1e300);
  EXPECT_EQ(Plan().AddLevel, 100);
}

TEST_F(ExerciseTest, ModeChangesRePlan) {
  Start(1000, 1000, UpgradeCount::One);
  Currency().SetGold(100.0);
  EXPECT_EQ(Plan().AddLevel, 1);
  EXPECT_EQ(Plan().Cost, 10.0);
  SetMode(UpgradeCount::Max);
  EXPECT_EQ(Plan().AddLevel, 5);  // 10 + 15 + 20 + 25 + 30 = 100 exactly
  SetMode(UpgradeCount::Ten);
  EXPECT_EQ(Plan().AddLevel, 10);
  EXPECT_FALSE(Plan().CanUpgrade);
}

TEST_F(ExerciseTest, UnknownModeKeepsThePlanAndLogs) {
  Start(1000, 1000, UpgradeCount::Ten);
  SetMode(static_cast<UpgradeCount>(7));
  EXPECT_EQ(Plan().AddLevel, 10);
  EXPECT_EQ(Plan().Cost, 325.0);
  EXPECT_TRUE(log_.Contains("not add type: 7"));
}

TEST_F(ExerciseTest, AtTheCapNothingMoreIsBoughtAndOverflowIsClipped) {
  Start(1000, 5, UpgradeCount::One);
  // LevelUp adds levels without asking for gold. From 0, eight levels would pass the cap of 5, so
  // the level stops at 5 and the excess is logged.
  WarmUp().LevelUp(8);
  EXPECT_EQ(WarmUp().CurrentLevel(), 5);
  EXPECT_EQ(log_.Count("over max : 5"), 1u);
  EXPECT_TRUE(WarmUp().IsMaxLevel());
  EXPECT_FALSE(Plan().CanUpgrade);
  Currency().SetGold(1e9);
  EXPECT_FALSE(WarmUp().TryLevelUp());
  WarmUp().LevelUp(1);
  EXPECT_EQ(WarmUp().CurrentLevel(), 5);
}

TEST_F(ExerciseTest, IncomeIsWorkedOutInSinglePrecision) {
  Start();
  EXPECT_EQ(WarmUp().GetIps(0), 0.0);
  // Stretching at level 1 is a 5 % bonus: 1.05 × (10 × 3) in single precision.
  EXPECT_EQ(WarmUp().GetIps(10), 31.499998092651367);
  EXPECT_EQ(WarmUp().GetIps(1), static_cast<double>(1.05f * 3.0f));

  ExerciseData& stepper = Exercise(0, ExercisesType::Stepper);
  EXPECT_TRUE(stepper.IsUnlock()) << "the default rows have no requirements";
  WarmUp().LevelUp(10);
  // The total equals this one exercise because the others are still at level 0 and earn nothing.
  EXPECT_EQ(People().Ips(), 31.499998092651367) << "a level change recomputes the total";
  Currency().SetGold(1e6);
  EXPECT_EQ(WarmUp().GetIpsAdd(), WarmUp().GetIps(11) - WarmUp().GetIps(10));
}

TEST_F(ExerciseTest, APurchasePaysFirstThenStoresAndBroadcastsTheLevel) {
  Start();
  Currency().SetGold(10.0);
  // Created after SetGold, whose own GoldChange would otherwise stand first in the list.
  BusRecorder recorder;
  ASSERT_TRUE(WarmUp().TryLevelUp());
  EXPECT_EQ(recorder.seen, (std::vector<std::string>{"GoldChange", "ExerciseLevelChange:WarmUp"}));
  EXPECT_EQ(People().Ips(), WarmUp().GetIps(1));
}

// Both people have a stepper that needs warm-up level 2, but only person 0 trains. The first level
// leaves the requirement unmet, the second meets it, and person 1's stepper must stay shut
// throughout.
TEST_F(ExerciseTest, RequirementsOpenAnExerciseDuringThePurchaseThatMeetsThem) {
  PutDays({1000});
  PutPerson(0, 0);
  PutPerson(1, 50);
  const ExerciseRow stepper{
      .type = ExercisesType::Stepper, .requireItems = {ExercisesType::WarmUp}, .requireLevels = {2}};
  PutExercises(0, {stepper});
  PutExercises(1, {stepper});
  StartEconomy();
  ExerciseData& mine = Exercise(0, ExercisesType::Stepper);
  ExerciseData& theirs = Exercise(1, ExercisesType::Stepper);
  EXPECT_FALSE(mine.IsUnlock());
  EXPECT_EQ(mine.UnlockConditionReach, (std::vector<bool>{false}));
  EXPECT_EQ(mine.GetIps(5), 0.0) << "a locked exercise earns nothing at any level";
  int unlockInfoChanges = 0;
  mine.OnUnlockInfoChange.Add([&] { ++unlockInfoChanges; });

  // Priced the moment it opens, not at the next change of gold: its row shows a real price.
  int planAtUnlock = -1;
  double costAtUnlock = -1.0;
  mine.OnExerciseUnlock.Add([&] {
    planAtUnlock = mine.CurrentUpgradeInfo.AddLevel;
    costAtUnlock = mine.CurrentUpgradeInfo.Cost;
  });

  BusRecorder recorder;
  Exercise(0, ExercisesType::WarmUp).LevelUp(1);
  EXPECT_FALSE(mine.IsUnlock());
  Exercise(0, ExercisesType::WarmUp).LevelUp(1);
  EXPECT_TRUE(mine.IsUnlock());
  EXPECT_EQ(planAtUnlock, 1);
  EXPECT_DOUBLE_EQ(costAtUnlock, mine.GetCost(0));
  EXPECT_GT(costAtUnlock, 0.0);
  EXPECT_FALSE(theirs.IsUnlock()) << "another person's exercise is not re-checked";
  EXPECT_EQ(unlockInfoChanges, 2);
  // The unlock comes before the level message of the purchase that caused it: the first entry
  // belongs to level 1, the other two to level 2.
  EXPECT_EQ(recorder.seen, (std::vector<std::string>{"ExerciseLevelChange:WarmUp", "ExerciseUnlock:Stepper",
                                                     "ExerciseLevelChange:WarmUp"}));

  LocalDataBuffer::SaveAll();
  Host().Restart();
  PutDays({1000});
  PutPerson(0, 0);
  PutExercises(0, {stepper});
  // The tables are filled again before this call, and the exercises are then fetched anew, because
  // mine and theirs belong to the run before the restart.
  StartEconomy();
  EXPECT_TRUE(Exercise(0, ExercisesType::Stepper).IsUnlock()) << "an opened exercise stays open";
  EXPECT_EQ(Exercise(0, ExercisesType::WarmUp).CurrentLevel(), 2);
}

// Past the last day row there is no day target: NextDayLeft is zero or negative. A Ten or Max
// press then buys up to its own limit and the cap, never zero or fewer levels, and never for free.
TEST_F(ExerciseTest, PastTheLastDayRowPlansStillBuyAtLeastOneLevel) {
  struct Case {
    std::vector<int> days;
    UpgradeCount mode;
    int expectedAdd;
  };
  const Case cases[] = {
      {{5}, UpgradeCount::Ten, 10}, {{5}, UpgradeCount::Max, 3}, {{}, UpgradeCount::Ten, 10},
      {{}, UpgradeCount::Max, 3},   {{5}, UpgradeCount::One, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(EnumName(c.mode) + (c.days.empty() ? " without day rows" : " past the last row"));
    Host().Restart();
    // Has to be stored before StartEconomy, which loads it. Level 6 is already beyond the single
    // day target of 5.
    LocalDataBuffer::SetInt("ExerciseLevel_TypeWarmUp_Id0", 6);
    PutDays(c.days);
    PutPerson(0, 0);
    PutExercises(0, {{.type = ExercisesType::WarmUp, .baseCost = 10, .coeff = 2, .levelCap = 1000}});
    LocalDataBuffer::SetInt("UpgradeCountKey", static_cast<int>(c.mode));
    StartEconomy();
    EXPECT_LE(Person(0).CurrentDayInfo().NextDayLeft(), 0);

    // Steps from level 6: 40, 45, 50 … ; 135 covers three of them.
    Currency().SetGold(c.mode == UpgradeCount::Max ? 135.0 : 1e6);
    ASSERT_EQ(Plan().AddLevel, c.expectedAdd);
    const double gold = Currency().Gold();
    ASSERT_TRUE(WarmUp().TryLevelUp());
    EXPECT_EQ(WarmUp().CurrentLevel(), 6 + c.expectedAdd);
    double paid = 0.0;
    // Adds the price of each level bought, so a plan that gave levels away would show up. For Max
    // that is 40 + 45 + 50 = 135.
    for (int l = 6; l < 6 + c.expectedAdd; ++l) paid += WarmUp().GetCost(l);
    EXPECT_EQ(gold - Currency().Gold(), paid);
  }
}

TEST_F(ExerciseTest, APersonWithoutARowForAnExerciseStillPlays) {
  PutDays({1000});
  PutPerson(0, 0);
  PutExercises(0);
  // The same table without the yoga row.
  std::vector<RefExerciseData> rows;
  for (const RefExerciseData& row : RefExerciseData::cacheMap.Values()) {
    if (row.Type != ExercisesType::Yoga) rows.push_back(row);
  }
  // The rows were copied out first because clearing the map drops its records; each copy is then
  // put back as a new record under its old id.
  RefExerciseData::cacheMap.Clear();
  for (const RefExerciseData& row : rows)
    RefExerciseData::cacheMap.Put(row.Id, std::make_unique<RefExerciseData>(row));
  StartEconomy();

  EXPECT_TRUE(log_.Contains("the exercise table has no row for Yoga of person 0"));
  ExerciseData& yoga = Exercise(0, ExercisesType::Yoga);
  // Without a row there is no price to plan with, so the exercise counts as full: it cannot be
  // bought and earns nothing, while the others go on selling.
  EXPECT_TRUE(yoga.IsMaxLevel());
  EXPECT_FALSE(yoga.CurrentUpgradeInfo.CanUpgrade);
  EXPECT_EQ(yoga.GetIps(), 0.0);
  Currency().SetGold(10.0);
  EXPECT_TRUE(WarmUp().TryLevelUp());
}

}  // namespace
