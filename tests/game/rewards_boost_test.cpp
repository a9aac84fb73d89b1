/*
 * Drives the reward manager through adding, using and timing out rewards, and checks values,
 * events, log lines and stored keys. SetUp connects a fresh save and clock, then starts the run.
 * Tests change a kind through Kind() or Spins(), move time with Frame or Clock::Set, and read the
 * result back from the manager. Timed kinds shrink with frames played, while the free spin count
 * compares wall clock times, so closing the game stops the first but not the second. ReopenAt
 * carries state across runs through the save alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/prefs/MemoryPrefs.h"
#include "game/rewards/RewardMgr.h"
#include "game/store/LocalDataBuffer.h"
#include "support/ScopedTimeZone.h"

namespace {

using engine::DateTime;

// The reward kinds and the free spin on their own, on a memory save and a virtual wall clock that
// moves with every frame. A "reopen" saves, ends the run and starts the manager again.
class BoostTest : public ::testing::Test {
 protected:
  static DateTime Start() { return DateTime::FromParts(2026, 12, 23, 10, 0, 0); }

  // The clock and the save must be in place before Init, which reads stored values and falls back
  // to the current time for a missing one.
  void SetUp() override {
    engine::Clock::Set(Start());
    engine::Prefs::Use(&prefs_);
    app_.BeginRun();
    Rewards().Init();
  }
  // Prefs holds a plain pointer to prefs_, so it is cleared here, before the fixture's members are
  // destroyed.
  void TearDown() override {
    app_.EndRun();
    engine::Prefs::Use(nullptr);
    engine::Clock::Reset();
  }
  // The save is taken at the old time and the clock moves while no run is open, so the new run
  // sees the gap as time spent closed. Tests look reward data up again afterwards instead of
  // keeping references from the ended run.
  void ReopenAt(DateTime when) {
    LocalDataBuffer::SaveAll();
    app_.EndRun();
    engine::Clock::Set(when);
    app_.BeginRun();
    Rewards().Init();
  }
  // One frame of the main loop as far as the rewards go.
  void Frame(double seconds) {
    // The application goes first so that Tick already sees the time this frame added.
    app_.Frame(seconds);
    Rewards().Tick();
  }

  static RewardMgr& Rewards() { return RewardMgr::Instance(); }
  // Works for existing kinds only: GetRewardData returns null for an unknown type, and this
  // dereferences the result.
  static RewardData& Kind(RewardType type) { return *Rewards().GetRewardData(type); }
  static RewardData& Spins() { return Kind(RewardType::Spin); }

  // Declared first and so destroyed last: it still captures while the save and the application are
  // torn down.
  engine::LogCapture log_;
  engine::MemoryPrefs prefs_;
  engine::Application app_;
};

TEST_F(BoostTest, FourKindsInTheirCategoriesStartEmpty) {
  struct Case {
    RewardType type;
    RewardCategory category;
  };
  const Case cases[] = {
      {RewardType::AddEnergy, RewardCategory::Once},
      {RewardType::AutoClick, RewardCategory::Time},
      {RewardType::DoubleEnergy, RewardCategory::Time},
      {RewardType::Spin, RewardCategory::Once},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Kind(c.type).Category(), c.category);
    EXPECT_FALSE(Kind(c.type).IsReward());
  }
  EXPECT_EQ(Rewards().SpinState(), FreeSpinState::Ready);
  // 7 is outside the known kinds. The lookup must give null and log once, not fail.
  EXPECT_EQ(Rewards().GetRewardData(static_cast<RewardType>(7)), nullptr);
  EXPECT_EQ(log_.Count("no reward data of type 7"), 1u);
  LocalDataBuffer::SaveAll();
  EXPECT_EQ(prefs_.GetString("FreeSpinTimeKey", ""), Start().ToStoredString())
      << "an absent time is stored at once";
}

TEST_F(BoostTest, BoostMinutesBecomeSecondsThatRunDownOnlyWhileTheGameRuns) {
  RewardData& doubleEnergy = Kind(RewardType::DoubleEnergy);
  std::vector<int> added;
  std::vector<float> values;
  doubleEnergy.RewardAdd.Add([&](int amount) { added.push_back(amount); });
  doubleEnergy.RewardValueChange.Add([&](float value) { values.push_back(value); });
  // Two minutes are held as 2 x 60 = 120, and the RewardAdd event carries those seconds, not the
  // minutes passed in.
  doubleEnergy.AddReward(2);
  EXPECT_EQ(doubleEnergy.RewardValue(), 120.0f);
  EXPECT_EQ(added, (std::vector<int>{120}));

  // 0.6 + 0.6 = 1.2 makes one step and the left-over 0.2 is lost, so four frames take 2 from 120.
  // Keeping the excess would still give two steps here, but would drift over longer play.
  for (int i = 0; i < 4; ++i) Frame(0.6);  // the excess over a second is dropped: two steps
  EXPECT_EQ(doubleEnergy.RewardValue(), 118.0f);
  EXPECT_EQ(values.back(), 118.0f);

  ReopenAt(Start().AddDays(3));
  EXPECT_EQ(Kind(RewardType::DoubleEnergy).RewardValue(), 118.0f) << "time closed does not count";
  Kind(RewardType::DoubleEnergy).AddReward(1);
  EXPECT_EQ(Kind(RewardType::DoubleEnergy).RewardValue(), 178.0f) << "adding while active extends it";
  // Each frame of 1.01 s passes the one-second mark once, so 178 frames take exactly 178 steps.
  // The two frames after that would expose a value sinking below zero.
  for (int i = 0; i < 178; ++i) Frame(1.01);
  EXPECT_FALSE(Kind(RewardType::DoubleEnergy).IsReward());
  Frame(1.01);
  Frame(1.01);
  EXPECT_EQ(Kind(RewardType::DoubleEnergy).RewardValue(), 0.0f) << "an ended boost stays at zero";
  EXPECT_EQ(Kind(RewardType::AutoClick).RewardValue(), 0.0f);
}

TEST_F(BoostTest, CountsNeverRunDownAndCannotBeOverused) {
  Kind(RewardType::AutoClick).AddReward(1);
  Spins().AddReward(2);
  // Five steps cost the time kind 5 of its 60 seconds, while the spin, a Once kind, keeps its
  // count.
  for (int i = 0; i < 5; ++i) Frame(1.01);
  EXPECT_EQ(Spins().RewardValue(), 2.0f);
  EXPECT_EQ(Kind(RewardType::AutoClick).RewardValue(), 55.0f);

  std::vector<int> used;
  Spins().RewardUse.Add([&](int count) { used.push_back(count); });
  // Asking for 3 with 2 held is refused whole: nothing is deducted and RewardUse stays silent,
  // which is why the list below holds just the later 2.
  Spins().UseReward(3);
  EXPECT_EQ(log_.Count("Use Fail! left:2  to use:3"), 1u);
  EXPECT_EQ(Spins().RewardValue(), 2.0f);
  Spins().UseReward(2);
  EXPECT_EQ(used, (std::vector<int>{2}));
  Spins().UseReward(1);
  EXPECT_EQ(log_.Count("Use Fail! left:0  to use:1"), 1u);
  EXPECT_EQ(Spins().RewardValue(), 0.0f);
}

TEST_F(BoostTest, UsingTheLastSpinCountsThreeHoursToAFreeOne) {
  std::vector<FreeSpinState> states;
  std::vector<double> lefts;
  Rewards().SpinStateChange.Add([&](FreeSpinState s) { states.push_back(s); });
  Rewards().FreeSpinLeftTimeChange.Add([&](double left) { lefts.push_back(left); });
  Spins().AddReward(1);
  // Moving the clock between adding and using shows that the count starts when the last spin is
  // used, not when it was received.
  engine::Clock::Set(Start().AddSeconds(600));
  Spins().UseReward(1);
  EXPECT_EQ(Rewards().SpinState(), FreeSpinState::Counting);
  EXPECT_EQ(Rewards().SpinTime(), Start().AddSeconds(600));
  EXPECT_EQ(Rewards().GetFreeSpinLeftTime(), 10800.0);

  // The clock stands 1.01 s after the start, but the time left is told in whole seconds: 10800 - 1
  // = 10799.
  Frame(1.01);
  EXPECT_EQ(lefts, (std::vector<double>{10799.0}));
  engine::Clock::Set(Start().AddSeconds(600 + 10798));
  Frame(1.01);
  EXPECT_EQ(Rewards().SpinState(), FreeSpinState::Counting);
  EXPECT_EQ(lefts.back(), 1.0);
  // Half a second is too short for a check. The next frame brings the sum to 1.1 s, the check
  // runs, and the count is found to be over.
  Frame(0.5);
  Frame(0.6);  // 10 800 s after the count began, at the next check
  EXPECT_EQ(lefts.back(), 0.0);
  EXPECT_EQ(Rewards().SpinState(), FreeSpinState::Ready);
  EXPECT_EQ(Spins().RewardValue(), 1.0f);
  // Ready is announced ahead of Counting although the state was Ready from the start, so listeners
  // must accept a repeated state.
  EXPECT_EQ(states.front(), FreeSpinState::Ready);
  EXPECT_EQ(states[1], FreeSpinState::Counting);
  EXPECT_EQ(states.back(), FreeSpinState::Ready);

  // Once the free spin is granted, further checks neither report a countdown nor add a second
  // spin.
  const std::size_t told = lefts.size();
  for (int i = 0; i < 3; ++i) Frame(1.01);
  EXPECT_EQ(lefts.size(), told) << "no countdown while a spin is held";
  EXPECT_EQ(Spins().RewardValue(), 1.0f);
}

TEST_F(BoostTest, ASpinFromElsewhereStopsTheCountAndUsingItStartsAFullOne) {
  Spins().AddReward(1);
  Spins().UseReward(1);
  engine::Clock::Set(Start().AddSeconds(3600));
  Spins().AddReward(1);  // an advertisement's spin
  EXPECT_EQ(Rewards().SpinState(), FreeSpinState::Ready);
  // The first count would have 10800 - 7200 = 3600 s left here. The full 10800 below proves it was
  // discarded, not resumed.
  engine::Clock::Set(Start().AddSeconds(7200));
  Spins().UseReward(1);
  EXPECT_EQ(Rewards().SpinState(), FreeSpinState::Counting);
  EXPECT_EQ(Rewards().GetFreeSpinLeftTime(), 10800.0);
}

TEST_F(BoostTest, TheCountGoesOnAcrossARestartAndACatchingUpClock) {
  Spins().AddReward(1);
  Spins().UseReward(1);
  ReopenAt(Start().AddSeconds(3600));
  EXPECT_EQ(Rewards().SpinState(), FreeSpinState::Counting);
  EXPECT_EQ(Rewards().GetFreeSpinLeftTime(), 7200.0);

  // One hour back makes the wait 10800 + 3600 = 14400 s. A small step like this keeps the stored
  // start, so the next reopen can still complete the original count.
  ReopenAt(Start().AddSeconds(-3600));  // clock set back: the spin waits for it to catch up
  EXPECT_EQ(Rewards().GetFreeSpinLeftTime(), 14400.0);
  Frame(1.01);
  EXPECT_EQ(Spins().RewardValue(), 0.0f);

  ReopenAt(Start().AddSeconds(10800 + 5));
  Frame(1.01);
  EXPECT_EQ(Spins().RewardValue(), 1.0f) << "closed for the whole count: the spin comes at the first check";
  EXPECT_EQ(Rewards().SpinState(), FreeSpinState::Ready);
}

// A count begun by a clock that once ran weeks ahead counts from now rather than waiting for the
// clock to get there.
TEST_F(BoostTest, ACountBegunFarAheadOfTheClockCountsFromNow) {
  Spins().AddReward(1);
  Spins().UseReward(1);
  const DateTime weeksBefore = Start().AddSeconds(-30 * 86400);
  ReopenAt(weeksBefore);
  // Loading keeps the stored start and the first check replaces it. That check runs at 1.01 s, so
  // the new start is one whole second after the reopening.
  Frame(1.01);
  EXPECT_EQ(Spins().RewardValue(), 0.0f);
  EXPECT_EQ(Rewards().SpinTime(), weeksBefore.AddSeconds(1));
  EXPECT_EQ(log_.Count("the free spin count began at 2026-12-23 10:00:00, far after now; it counts from now"),
            1u);
  // The 1 matches the replaced start, and 5 s past the three hours leave the end of the count
  // clearly behind.
  ReopenAt(weeksBefore.AddSeconds(1 + 10800 + 5));
  Frame(1.01);
  EXPECT_EQ(Spins().RewardValue(), 1.0f) << "three hours after the new start";
}

TEST_F(BoostTest, BadNumbersNeverReachAValueOrTheSave) {
  RewardData& autoClick = Kind(RewardType::AutoClick);
  autoClick.AddReward(1);
  // Infinity and NaN leave the 60 seconds of the earlier minute untouched, each with its own log
  // line.
  autoClick.SetRewardValue(std::numeric_limits<float>::infinity());
  autoClick.SetRewardValue(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(autoClick.RewardValue(), 60.0f);
  EXPECT_EQ(log_.Count("reward AutoClick refused the amount inf; it stays at 60"), 1u);
  EXPECT_EQ(log_.Count("reward AutoClick refused the amount nan; it stays at 60"), 1u);

  // The largest int taken as minutes would be about 1.29e11 seconds, far beyond an int, so the
  // amount is capped instead of wrapping to a negative one.
  autoClick.AddReward(std::numeric_limits<int>::max());
  EXPECT_EQ(log_.Count("is out of range; it is cut to the largest amount"), 1u);
  EXPECT_GT(autoClick.RewardValue(), 2.0e9f);

  LocalDataBuffer::SaveAll();
  app_.EndRun();
  // The bad values are written after the save and between runs, so Init meets them as stored data.
  // Each falls back by itself: amounts to 0, the state to Ready, the time to now.
  prefs_.SetFloat("RewardTimeKey_typeDoubleEnergy", std::numeric_limits<float>::infinity());
  prefs_.SetFloat("RewardTimeKey_typeSpin", -3.0f);
  prefs_.SetInt("FreeSpinStateKey", 4);
  prefs_.SetString("FreeSpinTimeKey", "later");
  engine::Clock::Set(Start().AddSeconds(90));
  app_.BeginRun();
  // A second capture begun here counts what loading reports, apart from the lines of the first
  // half.
  engine::LogCapture log;
  Rewards().Init();
  EXPECT_EQ(Kind(RewardType::DoubleEnergy).RewardValue(), 0.0f);
  EXPECT_EQ(log.Count("stored reward DoubleEnergy is not a number (inf); it starts from 0"), 1u);
  EXPECT_EQ(Spins().RewardValue(), 0.0f);
  EXPECT_EQ(log.Count("stored reward Spin is below zero (-3); it starts from 0"), 1u);
  EXPECT_EQ(Rewards().SpinState(), FreeSpinState::Ready);
  EXPECT_EQ(log.Count("stored free spin state 4 is unknown; it reads as Ready"), 1u);
  EXPECT_EQ(Rewards().SpinTime(), Start().AddSeconds(90));
}

// The three hours are real hours: summer time beginning or ending on the way changes nothing.
TEST_F(BoostTest, TheFreeSpinWaitsThreeRealHoursAcrossAChangeOfClock) {
  ASSERT_TRUE(ScopedTimeZone::Installed("Europe/Berlin")) << "the zone database lacks Europe/Berlin (tzdata)";
  ScopedTimeZone berlin("Europe/Berlin");
  struct Case {
    const char* name;
    std::int64_t usedUnix;
  };
  // Wall clock arithmetic fails both ways after two real hours: 01:30 to 04:30 looks like three
  // hours and would free the spin early, while 02:30 to 03:30 looks like one and would delay it.
  const Case cases[] = {
      {"used at 01:30 CET, the clock jumping to 03:00 CEST", 1774744200},
      {"used at 02:30 CEST, the clock falling back to 02:00 CET", 1792888200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The save is emptied after the old run has ended, so the second case cannot inherit the first
    // one's spin or count.
    app_.EndRun();
    prefs_.DeleteAll();
    engine::Clock::SetUnix(static_cast<double>(c.usedUnix));
    app_.BeginRun();
    Rewards().Init();
    Spins().AddReward(1);
    Spins().UseReward(1);
    ASSERT_EQ(Rewards().SpinState(), FreeSpinState::Counting);

    ReopenAt(DateTime::FromUnix(c.usedUnix + 7200));  // the start is read back from the save
    EXPECT_EQ(Rewards().GetFreeSpinLeftTime(), 3600.0);
    Frame(1.01);
    EXPECT_EQ(Rewards().SpinState(), FreeSpinState::Counting) << "two hours of three";
    EXPECT_EQ(Spins().RewardValue(), 0.0f);

    engine::Clock::SetUnix(static_cast<double>(c.usedUnix + 10800));
    Frame(1.01);
    EXPECT_EQ(Rewards().SpinState(), FreeSpinState::Ready);
    EXPECT_EQ(Spins().RewardValue(), 1.0f);
  }
}

}  // namespace
