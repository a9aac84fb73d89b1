/*
 * Checks how TimeMgr keeps login, open and leave times, active days and play time across runs of
 * the game. Typically a test sets engine::Clock, boots, leaves through Quit or a loss of focus,
 * and then looks at what the next start makes of the times in Prefs. The order matters: the leave
 * time comes from the clock as it stands at the quit, so the clock moves on after that. The second
 * fixture repeats this in Berlin time, where local readings and elapsed seconds can disagree.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/Clock.h"
#include "engine/prefs/PrefsStore.h"
#include "game/economy/OfflineEarnings.h"
#include "game/store/TimeMgr.h"
#include "support/GameRunFixture.h"
#include "support/ScopedTimeZone.h"

namespace {

using engine::DateTime;
using engine::Prefs;

class TimeMgrTest : public GameRunFixture {
 protected:
  // Quits while the clock still shows the old time, so that is what gets saved as the leave, and
  // sets the clock before Boot so the new run opens at `when`.
  void ReopenAt(DateTime when) {
    Host().Quit();
    engine::Clock::Set(when);
    Boot();
  }
  DateTime Day(int day, int hour = 10) { return DateTime::FromParts(kStartYear, 12, day, hour, 0, 0); }
};

TEST_F(TimeMgrTest, FirstRunStoresLoginAndOpenTimesButNotTheActiveDays) {
  Boot();
  TimeMgr* clock = TimeMgr::Instance();
  EXPECT_EQ(clock->ActiveDays(), 1);
  EXPECT_EQ(clock->LeaveGameTime(), DateTime::MaxValue()) << "no leave time yet";
  Host().Quit();
  EXPECT_EQ(Prefs::GetString("FirstLoginTimeKey"), Day(23).ToStoredString());
  EXPECT_TRUE(Prefs::HasKey("OpenGameTimeKey"));
  EXPECT_TRUE(Prefs::HasKey("LeaveGameTimeKey")) << "quitting records the leave";
  // The count of 1 is reported without being stored; the next test finds the key once the count
  // has risen to 3.
  EXPECT_FALSE(Prefs::HasKey("ActiveTimeKey"));
}

TEST_F(TimeMgrTest, ActiveDaysRiseByOneOnALaterCalendarDayOnly) {
  Boot();
  ReopenAt(Day(23, 22));  // same day, later
  EXPECT_EQ(TimeMgr::Instance()->ActiveDays(), 1);
  // Two hours after the 22:00 start but on a new date: the count goes by calendar day, not by 24
  // hours passed.
  ReopenAt(Day(24, 0));  // just after midnight
  EXPECT_EQ(TimeMgr::Instance()->ActiveDays(), 2);
  ReopenAt(Day(24, 0).AddDays(10));  // ten days away still counts one
  EXPECT_EQ(TimeMgr::Instance()->ActiveDays(), 3);
  ReopenAt(Day(20));  // clock set back: only the open time moves
  EXPECT_EQ(TimeMgr::Instance()->ActiveDays(), 3);
  EXPECT_EQ(TimeMgr::Instance()->OpenGameTime(), Day(20));
  Host().Quit();
  EXPECT_EQ(Prefs::GetInt("ActiveTimeKey"), 3);
  EXPECT_EQ(Prefs::GetString("FirstLoginTimeKey"), Day(23).ToStoredString());
}

TEST_F(TimeMgrTest, RegainingFocusOnANewDayCountsIt) {
  Boot();
  App().SetFocus(false);
  engine::Clock::Set(Day(25, 9));
  App().SetFocus(true);
  EXPECT_EQ(TimeMgr::Instance()->ActiveDays(), 2);
  EXPECT_EQ(TimeMgr::Instance()->OpenGameTime(), Day(25, 9));
  EXPECT_EQ(TimeMgr::Instance()->LeaveGameTime(), Day(23)) << "left right after start-up";
}

TEST_F(TimeMgrTest, PlaySecondsDropTheExcessOverOneSecond) {
  Boot(1);
  TimeMgr* clock = TimeMgr::Instance();
  const double before = clock->GameTotalTime();
  // Two frames make 1.2 seconds, which counts as 1 and drops the 0.2, so ten frames give 5.
  // Carrying the excess over would give 6.
  for (int i = 0; i < 10; ++i) App().Frame(0.6);
  EXPECT_EQ(clock->GameTotalTime() - before, 5.0);
}

TEST_F(TimeMgrTest, UnreadableStoredTimesFallBack) {
  Prefs::SetString("FirstLoginTimeKey", "yesterday-ish");
  Prefs::SetString("LeaveGameTimeKey", "31/12/2026 10:00");
  Boot();
  EXPECT_EQ(TimeMgr::Instance()->FirstLoginTime(), Day(23));
  EXPECT_EQ(TimeMgr::Instance()->LeaveGameTime(), DateTime::MaxValue());
}

TEST_F(TimeMgrTest, TimeStampsRoundHalfToEven) {
  Boot();
  engine::Clock::SetUnix(1000.5);
  EXPECT_EQ(TimeMgr::Instance()->GetTimeStamp(true), 1000);
  engine::Clock::SetUnix(1001.5);
  EXPECT_EQ(TimeMgr::Instance()->GetTimeStamp(true), 1002);
  EXPECT_EQ(TimeMgr::Instance()->GetTimeStamp(false), 1001500);
  EXPECT_DOUBLE_EQ(TimeMgr::Instance()->GetTimeStamp(), 1001.5);
}

// Summer time in Berlin: 2026-03-29 01:59:59 CET is followed by 03:00:00 CEST, and 2026-10-25
// 02:59:59 CEST by 02:00:00 CET.
class TimeMgrSummerTimeTest : public TimeMgrTest {
 protected:
  void SetUp() override {
    // A fatal failure here returns before the base SetUp and keeps the test body from running in
    // the wrong zone.
    ASSERT_TRUE(ScopedTimeZone::Installed("Europe/Berlin"))
        << "the zone database lacks Europe/Berlin (tzdata)";
    TimeMgrTest::SetUp();
  }
  double AwaySeconds() const {
    const TimeMgr* clock = TimeMgr::Instance();
    return OfflineEarnings::AwaySeconds(clock->LeaveGameTime(), clock->OpenGameTime());
  }

  ScopedTimeZone berlin_{"Europe/Berlin"};
};

TEST_F(TimeMgrSummerTimeTest, TimeAwayIsTheRealTimeAcrossAChangeOfClock) {
  struct Case {
    const char* name;
    std::int64_t leaveUnix;
    double away;
  };
  // By local readings alone the spring case would look like 90 minutes and the autumn case like
  // minus 10, so the saved text has to tell the two offsets apart.
  const Case cases[] = {
      {"30 minutes over the spring change (01:50 CET to 03:20 CEST)", 1774745400, 1800},
      {"50 minutes over the autumn change (02:40 CEST to 02:30 CET)", 1792888800, 3000},
      {"two hours on a plain day", 1792884600 - 86400 * 3, 7200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Clock::SetUnix(static_cast<double>(c.leaveUnix));
    Boot(1);
    Host().Quit();  // the leave time goes to the save as text
    engine::Clock::SetUnix(static_cast<double>(c.leaveUnix) + c.away);
    Boot(1);
    EXPECT_EQ(AwaySeconds(), c.away);
    EXPECT_EQ(TimeMgr::Instance()->ActiveDays(), 1) << "the same calendar day";

    App().SetFocus(false);  // and in the background, without a restart
    // The second absence starts at leave + away, where the clock stood when focus was lost, so it
    // is again `away` seconds long.
    engine::Clock::SetUnix(static_cast<double>(c.leaveUnix) + 2 * c.away);
    App().SetFocus(true);
    EXPECT_EQ(AwaySeconds(), c.away);
    Host().Quit();
    // Must follow Quit, which writes to the save; otherwise the next case would start from this
    // one's dates and count a further active day.
    Prefs::DeleteAll();
  }
}

TEST_F(TimeMgrSummerTimeTest, ALeaveTimeSavedWithoutItsOffsetReadsAsLocalTime) {
  // How an older build wrote the time: the local reading alone.
  Prefs::SetString("LeaveGameTimeKey", "2026-03-29 01:50:00");
  // Both saved readings of the last run fall on 29 March, the date of the boot below, so the
  // active days stay at 1.
  Prefs::SetString("OpenGameTimeKey", "2026-03-29 01:40:00");
  Prefs::SetString("FirstLoginTimeKey", "2026-03-01 12:00:00");
  engine::Clock::SetUnix(1774747200);  // 03:20 CEST, half an hour later
  Boot(1);
  EXPECT_EQ(AwaySeconds(), 1800.0);
  EXPECT_EQ(TimeMgr::Instance()->FirstLoginTime().ToUnix(), 1772362800) << "noon CET";
  EXPECT_EQ(TimeMgr::Instance()->ActiveDays(), 1);
}

}  // namespace
