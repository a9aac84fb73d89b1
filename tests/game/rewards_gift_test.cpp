/*
 * Walks a three-gift chain through waiting, counting down, claimable and taken, and checks
 * payouts, events, stored times and the daily restart. Start fills the gift table and initialises
 * both managers; initialising already sets the current gift counting. TickAt then moves the clock
 * and lets the gift manager compare it with the stored start, and GetReward pays into the reward
 * manager and starts the next gift. Because progress comes from stored times, a test can jump
 * hours or reopen and expect the same result as continuous play.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/prefs/MemoryPrefs.h"
#include "game/frame/Send.h"
#include "game/rewards/GiftMgr.h"
#include "game/rewards/RewardMgr.h"
#include "game/store/LocalDataBuffer.h"
#include "game/tables/RefGift.h"
#include "support/ScopedTimeZone.h"

namespace {

using engine::DateTime;

// One table row in short form. The value is minutes for the boost kinds and a count for spins.
struct GiftRow {
  int id;
  int minutes;
  RewardType type;
  int value;
};

// Ids run from 0 without gaps, as the current id steps through them and ends at 3. The waits
// differ so that a mix-up of rows shows, and all stay under the 11 minutes one test steps by.
const std::vector<GiftRow> kChain = {
    {0, 5, RewardType::AutoClick, 3},
    {1, 10, RewardType::Spin, 1},
    {2, 1, RewardType::DoubleEnergy, 2},
};

// Records which gifts reported a change, in order. It keeps the pointers from the message, so
// tests can compare them with the manager's own objects.
struct GiftListener {
  std::vector<GiftData*> changed;
  void OnGiftStateChange(const Payload& objs) { changed.push_back(PayloadAt<GiftData*>(objs, 0)); }
  void Listen() {
    Send::RegisterMsg(SendType::GiftStateChange,
                      BroadcastCallBack::Of<&GiftListener::OnGiftStateChange>(this));
  }
};

// The gift chain and the reward kinds on their own, on a memory save and a virtual wall clock. A
// "reopen" saves, ends the run and starts the managers again as start-up does.
class GiftTest : public ::testing::Test {
 protected:
  static DateTime At(int day, int hour, int minute = 0, int second = 0) {
    return DateTime::FromParts(2026, 12, day, hour, minute, second);
  }

  void SetUp() override {
    engine::Clock::Set(At(23, 10));
    engine::Prefs::Use(&prefs_);
    app_.BeginRun();
    Start();
  }
  void TearDown() override {
    app_.EndRun();
    engine::Prefs::Use(nullptr);
    engine::Clock::Reset();
  }

  // Used for the first start and for reopening alike. The table must be filled before GiftMgr's
  // Init, since the chain is made from its rows; the table takes ownership of each record.
  void Start() {
    for (const GiftRow& row : kChain) {
      auto record = std::make_unique<RefGift>();
      record->Id = row.id;
      record->Time = row.minutes;
      record->RewardType = row.type;
      record->Value = row.value;
      RefGift::cacheMap.Put(row.id, std::move(record));
    }
    GiftMgr::Instance().Init();
    RewardMgr::Instance().Init();
  }
  // Saving comes before the end of the run and the clock moves between runs, so what the new run
  // knows of the old one comes from the save. No tick happens here, which lets tests tell loading
  // from the first check.
  void ReopenAt(DateTime when) {
    LocalDataBuffer::SaveAll();
    app_.EndRun();
    engine::Clock::Set(when);
    app_.BeginRun();
    Start();
  }
  // One frame of the main loop as far as the gifts go.
  static void TickAt(DateTime when) {
    // The time is absolute and may go backwards. Neither app_.Frame nor the reward manager's tick
    // runs, so boosts paid out keep their full value and Held can be compared exactly.
    engine::Clock::Set(when);
    Gifts().Tick();
  }

  static GiftMgr& Gifts() { return GiftMgr::Instance(); }
  // Needs an id inside the chain: past the end GetGiftData returns null, and this dereferences it.
  static GiftData& Gift(int id) { return *Gifts().GetGiftData(id); }
  static std::vector<GiftState> States() {
    std::vector<GiftState> states;
    for (const auto& gift : Gifts().GiftDataList()) states.push_back(gift->State());
    return states;
  }
  static float Held(RewardType type) { return RewardMgr::Instance().GetRewardData(type)->RewardValue(); }

  // Short names keep a whole chain readable on one line, such as {X, T, R}: first taken, second
  // counting, third waiting.
  static constexpr GiftState R = GiftState::Ready;
  static constexpr GiftState T = GiftState::ReducingTime;
  static constexpr GiftState C = GiftState::CanTaken;
  static constexpr GiftState X = GiftState::Taken;

  engine::LogCapture log_;
  engine::MemoryPrefs prefs_;
  engine::Application app_;
};

TEST_F(GiftTest, FreshChainCountsTheFirstGiftFromNowAndFreesItAfterItsMinutes) {
  EXPECT_EQ(States(), (std::vector<GiftState>{T, R, R}));
  EXPECT_EQ(Gift(0).StateChangeTime(), At(23, 10));
  EXPECT_EQ(Gift(0).GetLiftTime(), 300.0);
  LocalDataBuffer::SaveAll();
  EXPECT_EQ(prefs_.GetInt("State_Id0", -1), 1);
  EXPECT_EQ(prefs_.GetString("StateTimeKey_Id0", ""), At(23, 10).ToStoredString());
  EXPECT_EQ(prefs_.GetString("RefreshGiftTimeKey", ""), At(23, 10).ToStoredString());
  EXPECT_FALSE(prefs_.HasKey("StateTimeKey_Id1")) << "a gift waiting for its turn stores no time";

  TickAt(At(23, 10, 4, 0));
  EXPECT_EQ(Gift(0).GetLiftTime(), 60.0);
  // The wait must be exceeded, not just reached: at 300 s the gift still counts with 0 left, and
  // at 301 s it turns claimable.
  TickAt(At(23, 10, 5, 0));
  EXPECT_EQ(Gift(0).State(), T) << "exactly the waiting time is not yet more than it";
  EXPECT_FALSE(Gifts().HasCollect());
  TickAt(At(23, 10, 5, 1));
  EXPECT_EQ(Gift(0).State(), C);
  EXPECT_TRUE(Gifts().HasCollect());
  // A second past the end the time left reads 0, not -1.
  EXPECT_EQ(Gift(0).GetLiftTime(), 0.0);
}

TEST_F(GiftTest, ClaimingPaysTheMultipliedRewardAndStartsTheNextGiftFromNow) {
  TickAt(At(23, 10, 6));
  std::vector<int> currentIds;
  Gifts().CurrentIdChange.Add([&](int id) { currentIds.push_back(id); });
  GiftListener listener;
  listener.Listen();

  // The claim comes 24 minutes after the gift was found claimable. Gift 1 must count its 600 s
  // from this moment, or it would already be free.
  engine::Clock::Set(At(23, 10, 30));
  Gifts().GetReward(&Gift(0), 2);
  // The multiplier applies before minutes become seconds: 2 x 3 x 60 = 360.
  EXPECT_EQ(Held(RewardType::AutoClick), 360.0f) << "2 x 3 minutes";
  EXPECT_EQ(States(), (std::vector<GiftState>{X, T, R}));
  EXPECT_EQ(Gifts().CurrentId(), 1);
  EXPECT_EQ(currentIds, (std::vector<int>{1}));
  // The claimed gift reports first and its successor second, so a listener sees the old gift
  // closed before the new one counts.
  EXPECT_EQ(listener.changed, (std::vector<GiftData*>{&Gift(0), &Gift(1)}));
  EXPECT_EQ(Gift(1).StateChangeTime(), At(23, 10, 30));
  EXPECT_EQ(Gift(1).GetLiftTime(), 600.0);
}

TEST_F(GiftTest, AGiftThatIsNotClaimableIsRefusedAndTheChainStays) {
  // Three refusals: a gift still counting, one whose turn has not come, and no gift at all. None
  // may pay, advance the chain or crash.
  Gifts().GetReward(&Gift(0), 1);
  Gifts().GetReward(&Gift(1), 1);
  Gifts().GetReward(nullptr, 1);
  EXPECT_EQ(log_.Count("can not taken"), 3u);
  EXPECT_EQ(Gifts().CurrentId(), 0);
  EXPECT_EQ(States(), (std::vector<GiftState>{T, R, R}));
  EXPECT_EQ(Held(RewardType::AutoClick), 0.0f);
}

TEST_F(GiftTest, ACountdownRunsOnWhileTheGameIsClosed) {
  TickAt(At(23, 10, 6));
  Gifts().GetReward(&Gift(0), 1);  // gift 1 waits ten minutes from 10:06
  // Gift 1 was due just after 10:16, so its wait ended while the game was closed. It still loads
  // as counting until a tick looks at the clock.
  ReopenAt(At(23, 10, 26));
  EXPECT_EQ(Gifts().CurrentId(), 1);
  EXPECT_EQ(States(), (std::vector<GiftState>{X, T, R}));
  Gifts().Tick();
  EXPECT_EQ(Gift(1).State(), C) << "claimable on the first tick after reopening";
  EXPECT_EQ(Held(RewardType::AutoClick), 180.0f) << "the boost kept its time while closed";
}

TEST_F(GiftTest, AfterTheLastGiftNothingCountsUntilTheNextCalendarDay) {
  DateTime now = At(23, 10);
  for (int id = 0; id < 3; ++id) {
    // Ticks fall at 10:11, 10:22 and 10:33, each beyond the longest wait of ten minutes, so every
    // claim in the loop finds its gift claimable.
    now = now.AddSeconds(60 * 11);
    TickAt(now);
    Gifts().GetReward(&Gift(id), 1);
  }
  // One past the last id marks a finished chain, and looking that id up gives null.
  EXPECT_EQ(Gifts().CurrentId(), 3);
  EXPECT_EQ(States(), (std::vector<GiftState>{X, X, X}));
  EXPECT_EQ(Gifts().GetGiftData(3), nullptr);
  TickAt(At(23, 23, 59, 59));
  EXPECT_EQ(States(), (std::vector<GiftState>{X, X, X}));

  std::vector<int> currentIds;
  Gifts().CurrentIdChange.Add([&](int id) { currentIds.push_back(id); });
  // The restart follows the calendar date, not 24 hours of waiting: midnight is just 14 hours
  // after the chain began at 10:00.
  TickAt(At(24, 0, 0, 0));
  EXPECT_EQ(States(), (std::vector<GiftState>{T, R, R}));
  EXPECT_EQ(currentIds, (std::vector<int>{0}));
  EXPECT_EQ(Gift(0).StateChangeTime(), At(24, 0));
  EXPECT_EQ(Gifts().RefreshTime(), At(24, 0));
}

TEST_F(GiftTest, ANewDayDropsTheUnclaimedGiftsWhetherRunningOrReopened) {
  TickAt(At(23, 10, 6));
  ASSERT_EQ(Gift(0).State(), C);
  // An unclaimed gift is lost at the change of day: it goes back to counting and pays nothing.
  TickAt(At(24, 0, 0, 1));
  EXPECT_EQ(States(), (std::vector<GiftState>{T, R, R})) << "left running over midnight";
  EXPECT_EQ(Gift(0).StateChangeTime(), At(24, 0, 0, 1));

  TickAt(At(24, 0, 6));
  Gifts().GetReward(&Gift(0), 1);
  // Gift 1 was current the evening before. Loading keeps that, and the first tick notices the new
  // date and restarts the chain.
  ReopenAt(At(25, 8));
  EXPECT_EQ(Gifts().CurrentId(), 1) << "start-up alone changes nothing";
  Gifts().Tick();
  EXPECT_EQ(States(), (std::vector<GiftState>{T, R, R})) << "opened the next morning";
  EXPECT_EQ(Gifts().CurrentId(), 0);
  EXPECT_EQ(Gift(0).GetLiftTime(), 300.0);
}

TEST_F(GiftTest, AClockSetBackDelaysTheGiftWithoutRestartingTheChain) {
  // A date one day earlier is not taken for a new day. The stored start stays, so the wait grows
  // by the 86400 s the clock went back.
  TickAt(At(22, 10));
  EXPECT_EQ(States(), (std::vector<GiftState>{T, R, R}));
  EXPECT_EQ(Gift(0).GetLiftTime(), 86400.0 + 300.0);
  TickAt(At(23, 10, 5, 1));
  EXPECT_EQ(Gift(0).State(), C);
}

// A countdown and a chain begun by a clock that once ran weeks ahead count from now: the gift does
// not wait for the clock to get there, and the chain starts over at the next midnight.
TEST_F(GiftTest, ACountdownBegunFarAheadOfTheClockCountsFromNow) {
  TickAt(At(23, 10, 2));
  // Now the clock is 22 days behind the stored times. That is too far to wait out, so both the
  // countdown and the chain's start day move to now, with one log line each.
  TickAt(At(1, 10));
  EXPECT_EQ(States(), (std::vector<GiftState>{T, R, R}));
  EXPECT_EQ(Gifts().CurrentId(), 0);
  EXPECT_EQ(Gift(0).StateChangeTime(), At(1, 10));
  EXPECT_EQ(Gift(0).GetLiftTime(), 300.0);
  EXPECT_EQ(Gifts().RefreshTime(), At(1, 10));
  EXPECT_EQ(
      log_.Count("gift 0 began its countdown at 2026-12-23 10:00:00, far after now; it counts from now"), 1u);
  EXPECT_EQ(log_.Count("the gift chain was started on 2026-12-23 10:00:00, far after today; it counts as "
                       "started today"),
            1u);
  TickAt(At(1, 10, 5, 1));
  EXPECT_EQ(Gift(0).State(), C);
  Gifts().GetReward(&Gift(0), 1);

  TickAt(At(1, 10, 6));
  EXPECT_EQ(Gifts().CurrentId(), 1) << "the same day: the chain goes on";
  // The corrected start day is what makes this work: the 2nd is later than the 1st, whereas a
  // start still on the 23rd would lie in the future.
  TickAt(At(2, 0));
  EXPECT_EQ(Gifts().CurrentId(), 0) << "and starts over at the next midnight";
}

TEST_F(GiftTest, UnreadableStoredValuesFallBack) {
  LocalDataBuffer::SaveAll();
  app_.EndRun();
  // Written between runs so that loading meets them. An unknown state reads as waiting and the
  // times fall back to now, so gift 0 counts from 12:00 instead of 10:00.
  prefs_.SetInt("State_Id0", 9);
  prefs_.SetString("StateTimeKey_Id0", "soon");
  prefs_.SetString("RefreshGiftTimeKey", "");
  engine::Clock::Set(At(23, 12));
  app_.BeginRun();
  engine::LogCapture log;
  Start();
  EXPECT_EQ(log.Count("stored state 9 of gift 0 is unknown; it reads as Ready"), 1u);
  EXPECT_EQ(Gift(0).State(), T) << "read as waiting, so the chain starts again";
  EXPECT_EQ(Gift(0).StateChangeTime(), At(23, 12));
  EXPECT_EQ(Gifts().RefreshTime(), At(23, 12));
}

// A countdown is real time: summer time beginning or ending on the way changes nothing.
TEST_F(GiftTest, ACountdownAcrossAChangeOfClockLastsItsRealMinutes) {
  ASSERT_TRUE(ScopedTimeZone::Installed("Europe/Berlin")) << "the zone database lacks Europe/Berlin (tzdata)";
  ScopedTimeZone berlin("Europe/Berlin");
  struct Case {
    const char* name;
    std::int64_t startUnix;
  };
  // After four real minutes the wall clock shows 03:02 in the first case, 64 minutes on, and 02:02
  // in the second, 56 minutes back. Local-time arithmetic would free the gift too early or hold it
  // almost an hour too long.
  const Case cases[] = {
      {"from 01:58 CET, the clock jumping to 03:00 CEST", 1774745880},
      {"from 02:58 CEST, the clock falling back to 02:00 CET", 1792889880},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Ending the run before emptying the save gives each case a fresh chain that starts at its own
    // moment.
    app_.EndRun();
    prefs_.DeleteAll();
    engine::Clock::SetUnix(static_cast<double>(c.startUnix));
    app_.BeginRun();
    Start();
    ASSERT_EQ(Gift(0).State(), T);

    engine::Clock::SetUnix(static_cast<double>(c.startUnix + 240));
    Gifts().Tick();
    EXPECT_EQ(Gift(0).State(), T) << "four minutes of five";
    EXPECT_EQ(Gift(0).GetLiftTime(), 60.0);

    // Reopening exactly at the limit tests two things: the stored start survives the change of
    // clock, and 300 s is still not more than the wait.
    ReopenAt(DateTime::FromUnix(c.startUnix + 300));  // the start is read back from the save
    Gifts().Tick();
    EXPECT_EQ(Gift(0).State(), T);
    EXPECT_EQ(Gift(0).GetLiftTime(), 0.0);
    engine::Clock::SetUnix(static_cast<double>(c.startUnix + 301));
    Gifts().Tick();
    EXPECT_EQ(Gift(0).State(), C);
  }
}

}  // namespace
