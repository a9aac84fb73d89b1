#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/prefs/PrefsStore.h"
#include "game/frame/TimeMgr.h"
#include "support/GameRunFixture.h"

namespace {

using engine::DateTime;
using engine::Prefs;

class TimeMgrTest : public GameRunFixture {
 protected:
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
  EXPECT_EQ(Prefs::GetString("FirstLoginTimeKey"), "2026-12-23 10:00:00");
  EXPECT_TRUE(Prefs::HasKey("OpenGameTimeKey"));
  EXPECT_TRUE(Prefs::HasKey("LeaveGameTimeKey")) << "quitting records the leave";
  EXPECT_FALSE(Prefs::HasKey("ActiveTimeKey"));
}

TEST_F(TimeMgrTest, ActiveDaysRiseByOneOnALaterCalendarDayOnly) {
  Boot();
  ReopenAt(Day(23, 22));  // same day, later
  EXPECT_EQ(TimeMgr::Instance()->ActiveDays(), 1);
  ReopenAt(Day(24, 0));  // just after midnight
  EXPECT_EQ(TimeMgr::Instance()->ActiveDays(), 2);
  ReopenAt(Day(24, 0).AddDays(10));  // ten days away still counts one
  EXPECT_EQ(TimeMgr::Instance()->ActiveDays(), 3);
  ReopenAt(Day(20));  // clock set back: only the open time moves
  EXPECT_EQ(TimeMgr::Instance()->ActiveDays(), 3);
  EXPECT_EQ(TimeMgr::Instance()->OpenGameTime(), Day(20));
  Host().Quit();
  EXPECT_EQ(Prefs::GetInt("ActiveTimeKey"), 3);
  EXPECT_EQ(Prefs::GetString("FirstLoginTimeKey"), "2026-12-23 10:00:00");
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

}  // namespace
