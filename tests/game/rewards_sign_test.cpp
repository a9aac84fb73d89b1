/*
 * Drives the seven-day sign-in calendar through claims, restarts, clock changes and damaged saves,
 * and checks the day count, the state of each day and the rewards paid. Start fills the RefSign
 * table, initialises SignMgr and RewardMgr and then sends OpenGame, so it has to run inside a
 * begun run. ReopenAt moves the virtual clock between two runs, while the memory prefs carry the
 * save across. Claims go through TrySign, which pays into the reward kinds that Held reads back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/prefs/MemoryPrefs.h"
#include "game/frame/Send.h"
#include "game/rewards/RewardMgr.h"
#include "game/rewards/SignMgr.h"
#include "game/store/LocalDataBuffer.h"
#include "game/tables/RefSign.h"

namespace {

using engine::DateTime;

// One table row. The unit of the value depends on the kind: minutes for DoubleEnergy and
// AutoClick, a number of spins for Spin.
struct SignRow {
  int day;
  RewardType type;
  int value;
};

// Day 1 is the double-energy day the calendar's first claim is checked against.
const std::vector<SignRow> kCalendar = {
    {1, RewardType::DoubleEnergy, 5}, {2, RewardType::Spin, 1},         {3, RewardType::AutoClick, 2},
    {4, RewardType::Spin, 2},         {5, RewardType::DoubleEnergy, 1}, {6, RewardType::AutoClick, 1},
    {7, RewardType::Spin, 3},
};

// Listens to the calendar's messages.
struct SignListener {
  std::vector<int> dayChanges;
  // These are the calendar's own entries, not copies, so a test can compare them by address with
  // GetSignInfo. They are meant for use within the run that sent them.
  std::vector<SignData*> stateChanges;
  void OnSignDayChange(const Payload& objs) { dayChanges.push_back(PayloadAt<int>(objs, 0, -1)); }
  void OnSignStateChange(const Payload& objs) { stateChanges.push_back(PayloadAt<SignData*>(objs, 0)); }
  void Listen() {
    Send::RegisterMsg(SendType::SignDayChange, BroadcastCallBack::Of<&SignListener::OnSignDayChange>(this));
    Send::RegisterMsg(SendType::SignStateChange,
                      BroadcastCallBack::Of<&SignListener::OnSignStateChange>(this));
  }
};

// The calendar and the reward kinds on their own, on a memory save and a virtual wall clock. A
// "reopen" saves, ends the run and starts the two managers again as start-up does.
class SignTest : public ::testing::Test {
 protected:
  static DateTime At(int day, int hour = 10) { return DateTime::FromParts(2026, 12, day, hour, 0, 0); }

  void SetUp() override {
    engine::Clock::Set(At(21));
    engine::Prefs::Use(&prefs_);
    app_.BeginRun();
    Start();
  }
  void TearDown() override {
    app_.EndRun();
    engine::Prefs::Use(nullptr);
    engine::Clock::Reset();
  }

  // A derived fixture can replace the table through this. The call comes from SetUp, not from a
  // constructor, so the override is already in effect for the first Start.
  virtual std::vector<SignRow> Rows() const { return kCalendar; }
  void FillTable() {
    for (const SignRow& row : Rows()) {
      auto record = std::make_unique<RefSign>();
      record->Day = row.day;
      record->RewardType = row.type;
      record->Value = row.value;
      RefSign::cacheMap.Put(row.day, std::move(record));
    }
  }
  // The table has to be full before the managers read it, and both managers are ready before
  // OpenGame tells them the game is open.
  void Start() {
    FillTable();
    SignMgr::Instance().Init();
    RewardMgr::Instance().Init();
    Send::SendMsg(SendType::OpenGame);
  }
  // The old run is saved and ended at its own time. The clock moves before the new run begins, so
  // that run never sees the old time.
  void ReopenAt(DateTime when) {
    LocalDataBuffer::SaveAll();
    app_.EndRun();
    engine::Clock::Set(when);
    app_.BeginRun();
    Start();
  }

  static SignMgr& Calendar() { return SignMgr::Instance(); }
  static std::vector<SignState> States() {
    // Days count from 1. GetSignInfo returns null for a day without a row, so this helper needs a
    // full calendar.
    std::vector<SignState> states;
    for (int day = 1; day <= SignMgr::SignDayCount; ++day)
      states.push_back(Calendar().GetSignInfo(day)->SignState());
    return states;
  }
  // The result is in seconds for DoubleEnergy and AutoClick, and a count for Spin.
  static float Held(RewardType type) { return RewardMgr::Instance().GetRewardData(type)->RewardValue(); }

  // Short names let a whole week stand on one line: {S, C, L, L, L, L, L} is day 1 claimed, day 2
  // open and the rest locked.
  static constexpr SignState C = SignState::CanSign;
  static constexpr SignState S = SignState::Signed;
  static constexpr SignState L = SignState::SignLock;

  // Captures for the whole test, across reopens, so counts taken from it add up over all runs so
  // far.
  engine::LogCapture log_;
  engine::MemoryPrefs prefs_;
  engine::Application app_;
};

TEST_F(SignTest, FreshCalendarOffersDayOneAndADoubledClaimGivesTwiceItsMinutes) {
  EXPECT_EQ(Calendar().SignDay(), 0);
  EXPECT_EQ(States(), (std::vector<SignState>{C, L, L, L, L, L, L}));
  EXPECT_TRUE(Calendar().HasCanSign());

  SignListener listener;
  listener.Listen();
  int day = 0;
  // The first argument multiplies the reward; the second receives the day that was claimed.
  ASSERT_TRUE(Calendar().TrySign(2, day));
  EXPECT_EQ(day, 1);
  EXPECT_EQ(Held(RewardType::DoubleEnergy), 600.0f) << "2 x 5 minutes";
  EXPECT_EQ(States(), (std::vector<SignState>{S, L, L, L, L, L, L}));
  EXPECT_FALSE(Calendar().HasCanSign());
  EXPECT_EQ(listener.dayChanges, (std::vector<int>{1}));
  EXPECT_EQ(listener.stateChanges, (std::vector<SignData*>{Calendar().GetSignInfo(1)}));

  LocalDataBuffer::SaveAll();
  EXPECT_EQ(engine::Prefs::GetInt("signDayKey"), 1);
  EXPECT_EQ(engine::Prefs::GetString("lastSignDateKey"), At(21).ToStoredString());
}

TEST_F(SignTest, OneClaimPerCalendarDayWithoutResetForGaps) {
  ASSERT_TRUE(Calendar().TrySign(1));

  ReopenAt(At(21, 23));  // same day, late evening
  EXPECT_EQ(States(), (std::vector<SignState>{S, L, L, L, L, L, L}));
  EXPECT_FALSE(Calendar().TrySign(1));
  // The message names the day that would come next, the claimed count plus one.
  EXPECT_EQ(log_.Count("the day can not sign: 2"), 1u);
  EXPECT_EQ(Calendar().SignDay(), 1);
  // Day 2 pays a spin, so a zero here shows that the refused claim paid nothing.
  EXPECT_EQ(Held(RewardType::Spin), 0.0f);

  // Just 14 hours after the claim at 10:00 on the 21st: the calendar date decides, not a full 24
  // hours.
  ReopenAt(At(22, 0));  // just past midnight
  EXPECT_EQ(States(), (std::vector<SignState>{S, C, L, L, L, L, L}));
  ASSERT_TRUE(Calendar().TrySign(1));
  ReopenAt(At(23));
  ASSERT_TRUE(Calendar().TrySign(1));
  // The third row is worth 2 minutes, which gives 2 x 60 seconds.
  EXPECT_EQ(Held(RewardType::AutoClick), 120.0f);

  ReopenAt(At(27));  // four days away: the calendar just goes on
  EXPECT_EQ(Calendar().SignDay(), 3);
  EXPECT_EQ(States(), (std::vector<SignState>{S, S, S, C, L, L, L}));
}

TEST_F(SignTest, AfterTheSeventhClaimTheCalendarRestartsOnALaterDayOnly) {
  for (int day = 21; day <= 27; ++day) {
    ReopenAt(At(day));
    ASSERT_TRUE(Calendar().TrySign(1)) << "claim on the " << day << "th";
  }
  EXPECT_EQ(Calendar().SignDay(), 7);
  // Days 2, 4 and 7 pay spins: 1 + 2 + 3 = 6.
  EXPECT_EQ(Held(RewardType::Spin), 6.0f);

  ReopenAt(At(27, 22));
  EXPECT_EQ(States(), (std::vector<SignState>{S, S, S, S, S, S, S}));
  EXPECT_FALSE(Calendar().CanSign());
  EXPECT_FALSE(Calendar().TrySign(1));
  // All seven days are claimed, so the refused day is 7 + 1. CanSign does not log, which leaves a
  // single message.
  EXPECT_EQ(log_.Count("the day can not sign: 8"), 1u);

  // The steps of ReopenAt are written out here because the listener has to be registered in the
  // new run before Start, where the restart of the calendar is announced.
  LocalDataBuffer::SaveAll();
  app_.EndRun();
  engine::Clock::Set(At(28, 8));
  app_.BeginRun();
  SignListener listener;
  listener.Listen();
  Start();
  EXPECT_EQ(listener.dayChanges, (std::vector<int>{0}));
  EXPECT_EQ(Calendar().SignDay(), 0);
  EXPECT_EQ(States(), (std::vector<SignState>{C, L, L, L, L, L, L}));
}

TEST_F(SignTest, ClockSetBackKeepsTheNextDayLockedUntilItPassesTheClaimDate) {
  ReopenAt(At(24));
  ASSERT_TRUE(Calendar().TrySign(1));

  ReopenAt(At(20));
  // The claim is dated the 24th and the clock shows the 20th. A gap of four days is kept as a
  // negative interval, whereas the 21 days of the next test are not.
  EXPECT_LT(Calendar().GetLastSignTimeInterval(), 0);
  EXPECT_EQ(States(), (std::vector<SignState>{S, L, L, L, L, L, L}));
  EXPECT_FALSE(Calendar().TrySign(1));

  // Still the date of the claim, so the next day stays locked until midnight.
  ReopenAt(At(24, 23));
  EXPECT_FALSE(Calendar().CanSign());
  ReopenAt(At(25, 0));
  EXPECT_TRUE(Calendar().CanSign());
}

// A claim dated weeks after today, by a clock that once ran far ahead, counts as today's: the next
// day comes tomorrow, not when the clock gets back to the claim's date.
TEST_F(SignTest, AClaimDatedFarAheadOfTheClockCountsAsTodays) {
  ReopenAt(At(24));
  ASSERT_TRUE(Calendar().TrySign(1));

  ReopenAt(At(3));
  EXPECT_EQ(Calendar().GetLastSignTimeInterval(), 0);
  // The stored claim date is replaced by the current time, and the day after is judged from that:
  // locked at 23:00 on the 3rd, open at 00:00 on the 4th.
  EXPECT_EQ(Calendar().LastSinDate(), At(3));
  EXPECT_EQ(log_.Count(
                "the last sign-in claim is dated 2026-12-24 10:00:00, far after today; it counts as today's"),
            1u);
  EXPECT_EQ(States(), (std::vector<SignState>{S, L, L, L, L, L, L}));
  EXPECT_FALSE(Calendar().TrySign(1));

  ReopenAt(At(3, 23));
  EXPECT_FALSE(Calendar().CanSign());
  ReopenAt(At(4, 0));
  EXPECT_TRUE(Calendar().CanSign());
  // Correcting the date leaves the claimed count alone.
  EXPECT_EQ(Calendar().SignDay(), 1);
}

TEST_F(SignTest, AGameLeftOpenOverMidnightOffersTheDayWhenAClaimIsTried) {
  ASSERT_TRUE(Calendar().TrySign(1));
  // The clock moves without a reopen, so nothing has told the calendar about the new day yet.
  engine::Clock::Set(At(22, 0));
  EXPECT_FALSE(Calendar().HasCanSign()) << "states wait for a refresh";
  EXPECT_TRUE(Calendar().TrySign(1)) << "a claim refreshes the next day first";
  EXPECT_EQ(Calendar().SignDay(), 2);
}

TEST_F(SignTest, BadStoredValuesFallBackWithoutLosingTheCalendar) {
  struct Case {
    const char* date;
    int signDay;
    int dayAfterOpen;
    const char* log;
  };
  // A count above seven reads as a full cycle, which the open on a later day restarts.
  const Case cases[] = {
      {"next tuesday", 2, 2, nullptr},
      {"2026-12-20 10:00:00", -4, 0, "stored sign-in day -4 is outside the calendar; it reads as 0"},
      {"2026-12-20 10:00:00", 12, 0, "stored sign-in day 12 is outside the calendar; it reads as 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signDay);
    LocalDataBuffer::SaveAll();
    app_.EndRun();
    // Written after the old run has saved and ended, so its save cannot replace them, and before
    // the new run reads them.
    prefs_.SetString("lastSignDateKey", c.date);
    prefs_.SetInt("signDayKey", c.signDay);
    // A capture for each case, so a message from an earlier case is not counted again.
    engine::LogCapture log;
    app_.BeginRun();
    Start();
    EXPECT_EQ(Calendar().SignDay(), c.dayAfterOpen);
    EXPECT_TRUE(Calendar().CanSign()) << "an unreadable or earlier date counts as long ago";
    // The unreadable date is given without an expected message; that case checks that day 2 is
    // kept.
    if (c.log) {
      EXPECT_EQ(log.Count(c.log), 1u);
    }
  }
}

// The same tests' calendar with a hole in the middle: day 4 is taken out of a copy of the rows,
// and the days after it keep their numbers.
class SignWithoutDayFourTest : public SignTest {
 protected:
  std::vector<SignRow> Rows() const override {
    std::vector<SignRow> rows = kCalendar;
    std::erase_if(rows, [](const SignRow& row) { return row.day == 4; });
    return rows;
  }
};

TEST_F(SignWithoutDayFourTest, AMissingDayHasNoEntryAndCannotBeClaimed) {
  EXPECT_EQ(Calendar().GetSignInfo(4), nullptr);
  EXPECT_TRUE(log_.Contains("error RefSign key:4"));
  // Claims days 1 to 3 on three successive dates, which makes the missing day 4 the next one due.
  for (int day = 21; day <= 23; ++day) {
    ReopenAt(At(day));
    ASSERT_TRUE(Calendar().TrySign(1));
  }
  ReopenAt(At(24));
  // The date has moved on, so the missing entry alone blocks the claim. The calendar does not jump
  // ahead to day 5.
  EXPECT_FALSE(Calendar().CanSign());
  EXPECT_FALSE(Calendar().TrySign(1));
  EXPECT_TRUE(log_.Contains("the day can not sign: 4"));
}

}  // namespace
