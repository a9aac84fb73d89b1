/*
 * Checks how instants, local calendar readings and text convert into each other, and how the clock
 * built on them moves, freezes and follows the time zone. The zone is a setting of the whole
 * process, so tests that depend on one hold a ScopedTimeZone while they convert. Most expectations
 * pair a Unix time with the reading it must give; the Berlin tests need the zone database, the
 * others use POSIX zone strings or the machine's own zone. Clock is static, so its tests share a
 * fixture that resets it afterwards.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/DateTime.h"
#include "support/ScopedTimeZone.h"

using engine::DateTime;

TEST(DateTime, TextFormRoundTripsAndRejectsMalformed) {
  for (const char* text :
       {"0001-01-01 00:00:00", "2024-02-29 23:59:59", "1999-12-31 12:00:01", "9999-12-31 23:59:59"}) {
    auto parsed = DateTime::Parse(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(parsed->ToString(), text);
  }
  // Besides impossible dates and hours, the form itself is strict: a T as separator, a month
  // without its leading zero and a trailing space are refused too.
  for (const char* bad :
       {"", "2023-02-29 00:00:00", "2024-13-01 00:00:00", "2024-01-01T00:00:00", "2024-1-01 00:00:00",
        "2024-01-01 24:00:00", "abcd-ef-gh ij:kl:mn", "2024-01-01 00:00:00 "}) {
    EXPECT_FALSE(DateTime::Parse(bad)) << bad;
  }
  EXPECT_EQ(DateTime::MinValue().ToString(), "0001-01-01 00:00:00");
  EXPECT_EQ(DateTime::MaxValue().ToString(), "9999-12-31 23:59:59");
  // No zone is set in this test, so the end of the range must carry offset zero whatever the
  // machine's zone is.
  EXPECT_EQ(DateTime::MaxValue().ToStoredString(), "9999-12-31 23:59:59 +0000");
  EXPECT_EQ(DateTime::Parse("9999-12-31 23:59:59 +0000"), DateTime::MaxValue());
}

TEST(DateTime, CalendarDaysIgnoreTimeOfDay) {
  auto late = DateTime::FromParts(2026, 12, 31, 23, 59, 59);
  auto early = DateTime::FromParts(2027, 1, 1, 0, 0, 1);
  EXPECT_EQ(DateTime::CalendarDaysBetween(late, early), 1);
  EXPECT_EQ(DateTime::CalendarDaysBetween(early, late), -1);
  // 23:59:59 is 86399 seconds into the day; going back 86398 lands on 00:00:01 of the same date,
  // so the count is 0.
  EXPECT_EQ(DateTime::CalendarDaysBetween(late, late.AddSeconds(-86399 + 1)), 0);
  // 2024 is a leap year, so the 29th lies between these two dates.
  EXPECT_EQ(DateTime::CalendarDaysBetween(DateTime::FromParts(2024, 2, 28), DateTime::FromParts(2024, 3, 1)),
            2);
  EXPECT_EQ(early.SecondsSince(late), 2);
  // Adding past the last representable second stops there and does not overflow.
  EXPECT_EQ(DateTime::MaxValue().AddSeconds(10), DateTime::MaxValue());
}

namespace {

// A test that leaves the clock virtual or shifted would otherwise pass that time on to the next
// one.
class ClockTest : public ::testing::Test {
 protected:
  void TearDown() override { engine::Clock::Reset(); }
};

}  // namespace

TEST(DateTime, UnixConversionFollowsTheLocalZone) {
  struct Case {
    const char* tz;
    std::int64_t unix;
    const char* local;
  };
  // POSIX zone strings need no zone database on the machine.
  for (const Case& c :
       {Case{"UTC", 0, "1970-01-01 00:00:00"}, Case{"UTC0", 1709210096, "2024-02-29 12:34:56"},
        Case{"UTC0", 253402300799, "9999-12-31 23:59:59"}, Case{"JST-9", 0, "1970-01-01 09:00:00"},
        Case{"EST5", 1709210096, "2024-02-29 07:34:56"}}) {
    // In a POSIX zone string the number is what must be added to local time to get UTC, so "JST-9"
    // is nine hours ahead and "EST5" five behind.
    ScopedTimeZone zone(c.tz);
    DateTime local = DateTime::FromUnix(c.unix);
    EXPECT_EQ(local.ToString(), c.local) << c.tz;
    EXPECT_EQ(local.ToUnix(), c.unix) << c.tz;
  }
  ScopedTimeZone utc("UTC");
  // 253402300799 is the last second of the year 9999, so one more is already clamped. At the other
  // end -62135596800 is the first second of year 1, and the second before it gives the same value.
  EXPECT_EQ(DateTime::FromUnix(253402300800), DateTime::MaxValue());
  EXPECT_EQ(DateTime::FromUnix(400000000000), DateTime::MaxValue());
  EXPECT_EQ(DateTime::FromUnix(-62135596801), DateTime::MinValue());
  EXPECT_EQ(DateTime::FromUnix(-62135596800), DateTime::MinValue());
}

TEST(DateTime, StoredFormKeepsTheOffsetAndReadsTheSameInAnyZone) {
  struct Case {
    const char* tz;
    std::int64_t unix;
    const char* stored;
  };
  for (const Case& c :
       {Case{"UTC0", 1709210096, "2024-02-29 12:34:56 +0000"}, Case{"JST-9", 0, "1970-01-01 09:00:00 +0900"},
        Case{"EST5", 1709210096, "2024-02-29 07:34:56 -0500"},
        Case{"<+0530>-5:30", 1709210096, "2024-02-29 18:04:56 +0530"}}) {
    SCOPED_TRACE(c.tz);
    std::optional<DateTime> parsed;
    {
      ScopedTimeZone zone(c.tz);
      const DateTime local = DateTime::FromUnix(c.unix);
      EXPECT_EQ(local.ToStoredString(), c.stored);
      parsed = DateTime::Parse(c.stored);
      ASSERT_TRUE(parsed);
      EXPECT_EQ(*parsed, local);
    }
    // None of the cases uses this zone. The text must still give its original instant, and writing
    // it out again must keep its own offset and not switch to the local one.
    ScopedTimeZone elsewhere("NZST-12");
    EXPECT_EQ(DateTime::Parse(c.stored)->ToUnix(), c.unix) << "the offset says which instant it was";
    EXPECT_EQ(DateTime::Parse(c.stored)->ToStoredString(), c.stored);
  }
  // An offset needs one space, a sign and four or six digits without a colon, with hours below 24
  // and minutes below 60.
  for (const char* bad :
       {"2026-01-01 00:00:00 +2400", "2026-01-01 00:00:00 +0160", "2026-01-01 00:00:00 +01",
        "2026-01-01 00:00:00 0100", "2026-01-01 00:00:00 +01:00", "2026-01-01 00:00:00  +0100",
        "2026-01-01 00:00:00 +0100 ", "2026-01-01 00:00:00+0100", "2026-01-01 00:00:00 +01000"}) {
    EXPECT_FALSE(DateTime::Parse(bad)) << bad;
  }
  ScopedTimeZone utc("UTC0");
  // The offset is 30 minutes behind UTC, so the instant is 1800 seconds after midnight UTC:
  // 1767225600 + 1800 = 1767227400.
  EXPECT_EQ(DateTime::Parse("2026-01-01 00:00:00 -003000")->ToUnix(), 1767227400) << "an offset with seconds";
}

// Berlin: 2026-03-29 01:59:59 CET is followed by 03:00:00 CEST, 2026-10-25 02:59:59 CEST by 02:00:00 CET.
class SummerTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes googletest skip the test body, so a machine without the zone
    // data reports this one cause and not a row of wrong offsets.
    ASSERT_TRUE(ScopedTimeZone::Installed("Europe/Berlin"))
        << "the zone database lacks Europe/Berlin (tzdata)";
  }
  // Being a member, it is constructed before SetUp and stays in force until the fixture is
  // destroyed.
  ScopedTimeZone berlin_{"Europe/Berlin"};
};

TEST_F(SummerTimeTest, SpansAreRealSecondsAndDaysGoByTheLocalDate) {
  struct Case {
    const char* name;
    std::int64_t fromUnix;
    std::int64_t seconds;
    const char* from;
    const char* to;
  };
  // In autumn the clock goes back an hour: 02:40 plus 50 minutes would be 03:30 in summer time,
  // which reads 02:30 in winter time.
  const Case cases[] = {
      {"spring, 30 minutes", 1774745400, 1800, "2026-03-29 01:50:00 +0100", "2026-03-29 03:20:00 +0200"},
      {"autumn, 50 minutes", 1792888800, 3000, "2026-10-25 02:40:00 +0200", "2026-10-25 02:30:00 +0100"},
      {"autumn, the repeated hour", 1792888800, 3600, "2026-10-25 02:40:00 +0200",
       "2026-10-25 02:40:00 +0100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DateTime from = DateTime::FromUnix(c.fromUnix);
    const DateTime to = from.AddSeconds(c.seconds);
    EXPECT_EQ(from.ToStoredString(), c.from);
    EXPECT_EQ(to.ToStoredString(), c.to);
    EXPECT_EQ(to.SecondsSince(from), c.seconds);
    EXPECT_EQ(DateTime::Parse(c.to)->SecondsSince(*DateTime::Parse(c.from)), c.seconds);
    // Order goes by the instant, not the reading: in the autumn cases the later time reads earlier
    // than, or the same as, the first.
    EXPECT_LT(from, to);
    EXPECT_EQ(DateTime::CalendarDaysBetween(from, to), 0);
  }
  // The day of a change has 23 or 25 hours; the next day is still one calendar day on.
  const DateTime spring = DateTime::FromParts(2026, 3, 29, 12, 0, 0);
  // From midnight at +0100 to the next midnight at +0200 one hour is missing. AddDays moves the
  // calendar date, so the real span comes out at 23 hours.
  EXPECT_EQ(spring.Date().AddDays(1).SecondsSince(spring.Date()), 23 * 3600);
  EXPECT_EQ(spring.AddDays(1).ToStoredString(), "2026-03-30 12:00:00 +0200");
  // The change lies between these two noons, so they are 23 hours apart. Taking off 86400 seconds
  // would read 11:00; stepping by days keeps 12:00 and changes the offset.
  EXPECT_EQ(spring.AddDays(-1).ToStoredString(), "2026-03-28 12:00:00 +0100");
  const DateTime autumn = DateTime::FromParts(2026, 10, 25, 12, 0, 0);
  EXPECT_EQ(autumn.Date().AddDays(1).SecondsSince(autumn.Date()), 25 * 3600);
  EXPECT_EQ(DateTime::CalendarDaysBetween(DateTime::FromParts(2026, 10, 25, 23, 59, 59),
                                          DateTime::FromParts(2026, 10, 26, 0, 0, 0)),
            1);
}

TEST_F(SummerTimeTest, ATimeWrittenWithoutOffsetReadsAsLocalTime) {
  struct Case {
    const char* old;
    std::int64_t unix;
    const char* stored;
  };
  // The skipped 02:30 is read with the winter offset: at +0100 it is 01:30 UTC, which the summer
  // offset shows as 03:30.
  const Case cases[] = {
      {"2026-03-29 01:50:00", 1774745400, "2026-03-29 01:50:00 +0100"},
      {"2026-03-29 03:20:00", 1774747200, "2026-03-29 03:20:00 +0200"},
      {"2026-07-01 12:00:00", 1782900000, "2026-07-01 12:00:00 +0200"},
      // The hour skipped in spring never showed on a clock; it reads as the reading an hour on.
      {"2026-03-29 02:30:00", 1774747800, "2026-03-29 03:30:00 +0200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.old);
    const std::optional<DateTime> read = DateTime::Parse(c.old);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ToUnix(), c.unix);
    EXPECT_EQ(read->ToStoredString(), c.stored);
    EXPECT_EQ(*read, DateTime::FromUnix(c.unix));
  }
}

TEST_F(ClockTest, SetAndAdvanceMoveAVirtualClock) {
  using engine::Clock;
  const DateTime start = DateTime::FromParts(2026, 12, 31, 23, 59, 30);
  Clock::Set(start);
  EXPECT_TRUE(Clock::IsVirtual());
  EXPECT_EQ(Clock::Now(), start);
  EXPECT_EQ(Clock::UnixNow(), static_cast<double>(start.ToUnix()));

  Clock::Advance(29.75);
  // Now drops the fraction, so 29.75 seconds read as 29. The fraction is kept inside, and the next
  // quarter completes second 30.
  EXPECT_EQ(Clock::Now(), start.AddSeconds(29));
  Clock::Advance(0.25);
  EXPECT_EQ(Clock::Now().ToString(), "2027-01-01 00:00:00");
  // Many small steps add up to whole seconds without drifting below them.
  for (int i = 0; i < 6000; ++i) Clock::Advance(0.01);
  // 30 seconds from before plus 6000 steps of 0.01 make 90. Since 0.01 has no exact binary form, a
  // plain sum cut to whole seconds could show 89.
  EXPECT_EQ(Clock::Now(), start.AddSeconds(90));
  Clock::Advance(-90);
  EXPECT_EQ(Clock::Now(), start);

  Clock::SetUnix(1709210096.5);
  EXPECT_DOUBLE_EQ(Clock::UnixNow(), 1709210096.5);
  EXPECT_EQ(Clock::Now(), DateTime::FromUnix(1709210096));
}

TEST_F(ClockTest, MovesPastTheRepresentableDaysStopAtTheEnds) {
  using engine::Clock;
  ScopedTimeZone utc("UTC");
  Clock::Set(DateTime::FromParts(2026, 12, 23, 10, 0, 0));
  // 1e20 seconds does not fit into a 64-bit integer, so the limit has to apply before the value is
  // converted to one.
  Clock::Advance(1e20);
  EXPECT_EQ(Clock::Now(), DateTime::MaxValue());
  Clock::Advance(-1e20);
  EXPECT_EQ(Clock::Now(), DateTime::MinValue());
  // Shows that the clock stands exactly at the end and not somewhere beyond it: one day forward is
  // visible at once.
  Clock::Advance(86400);
  EXPECT_EQ(Clock::Now().ToString(), "0001-01-02 00:00:00");
  // Comparisons with NaN are false, so a range check alone would not stop it.
  Clock::Advance(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(Clock::Now().ToString(), "0001-01-02 00:00:00") << "a move by no number is ignored";

  Clock::Reset();
  Clock::Advance(1e20);
  EXPECT_EQ(Clock::Now(), DateTime::MaxValue()) << "the system clock with an offset stops there too";
}

TEST_F(ClockTest, SwitchingBetweenSystemAndVirtualKeepsTheReading) {
  using engine::Clock;
  EXPECT_FALSE(Clock::IsVirtual());
  Clock::Advance(3600);  // ahead of the system clock by an hour
  const double before = Clock::UnixNow();
  Clock::SetVirtual(true);
  const double frozen = Clock::UnixNow();
  // The system clock runs on between the two readings, hence the tolerance of a second. Once
  // virtual, the clock stands still and the next check can ask for equality.
  EXPECT_NEAR(frozen, before, 1.0);
  EXPECT_EQ(Clock::UnixNow(), frozen);
  Clock::Advance(10);
  EXPECT_DOUBLE_EQ(Clock::UnixNow(), frozen + 10);

  Clock::SetVirtual(false);
  // Back on the system clock, time goes on from the virtual reading, so the ten seconds are not
  // lost.
  EXPECT_NEAR(Clock::UnixNow(), frozen + 10, 1.0);
  Clock::Reset();
  const double system = Clock::UnixNow();
  // Reset drops the whole lead over the system clock: 3600 from the first move and 10 from the
  // virtual one.
  EXPECT_NEAR(system + 3610, frozen + 10, 2.0);
}

// The clock reads the local time of a second once; a zone change inside that second, or a move to
// the next one, must read it again.
TEST_F(ClockTest, AReadingFollowsAZoneChangeInsideTheSameSecond) {
  using engine::Clock;
  // 2026-03-20 12:00:00 UTC: summer time by the default rule of a POSIX zone, not yet by the
  // European one, so the last two zones differ in offset alone.
  const std::int64_t instant = 1774008000;
  struct Case {
    const char* zone;
    int offset;
  };
  // M3.5.0 means the last Sunday of March, the 29th in 2026, nine days after the instant, so the
  // last zone is still at -5 hours.
  const Case cases[] = {
      {"UTC0", 0},          {"JST-9", 9 * 3600},     {"UTC0", 0},
      {"AAA+5", -5 * 3600}, {"AAA+5BBB", -4 * 3600}, {"AAA+5BBB,M3.5.0,M10.5.0", -5 * 3600},
  };
  Clock::SetUnix(static_cast<double>(instant) + 0.25);
  for (const Case& c : cases) {  // each zone comes in while the clock stands in one second
    SCOPED_TRACE(c.zone);
    ScopedTimeZone zone(c.zone);
    const DateTime now = Clock::Now();
    EXPECT_EQ(now, DateTime::FromUnix(instant));
    EXPECT_EQ(now.UtcOffsetSeconds(), c.offset);
    EXPECT_EQ(Clock::Now(), now);
  }
  ScopedTimeZone zone("JST-9");
  const DateTime now = Clock::Now();
  // From .25 the first half second leads to .75, still inside the second, and the next one to
  // 1.25, which is past it. Going back 1.0 returns to .25.
  Clock::Advance(0.5);
  EXPECT_EQ(Clock::Now(), now) << "the same second";
  Clock::Advance(0.5);
  EXPECT_EQ(Clock::Now(), DateTime::FromUnix(instant + 1)) << "the next one";
  Clock::Advance(-1.0);
  EXPECT_EQ(Clock::Now(), now) << "and back";
}

// The zone setting is looked for again only when the environment around it changed; variables
// added and removed before and after it, and TZ itself coming, changing and going, must each be
// seen as a search of the whole environment would see them.
TEST_F(ClockTest, TheZoneSettingIsFollowedThroughEveryChangeOfTheEnvironment) {
  using engine::Clock;
  const std::int64_t instant = 1774008000;  // as above: the last two zones differ in their rule alone
  ScopedTimeZone restore("AAA+5BBB");
  // The virtual clock stays at this instant throughout, so a changed reading can come only from
  // the environment.
  Clock::SetUnix(static_cast<double>(instant));
  // One second cannot be mistaken for an expected offset, since the others in the table are whole
  // hours.
  constexpr int kSystemZone = 1;  // no TZ: the machine's own zone, whatever it is
  struct Step {
    const char* what;
    void (*change)();
    int offset;
  };
  // The steps build on one another: each starts from the environment the one before it left, so
  // they cannot be reordered or run singly.
  const Step steps[] = {
      {"a variable added after TZ", [] { setenv("PULSEGYM_CLOCK_TEST_B", "1", 1); }, -4 * 3600},
      {"TZ given a new value", [] { setenv("TZ", "AAA+5BBB,M3.5.0,M10.5.0", 1); }, -5 * 3600},
      {"TZ removed", [] { unsetenv("TZ"); }, kSystemZone},
      {"a variable added while there is no TZ", [] { setenv("PULSEGYM_CLOCK_TEST_C", "1", 1); }, kSystemZone},
      {"TZ added at the end", [] { setenv("TZ", "AAA+5BBB", 1); }, -4 * 3600},
      {"a variable before TZ removed", [] { unsetenv("PULSEGYM_CLOCK_TEST_C"); }, -4 * 3600},
      {"TZ put in again", [] { setenv("TZ", "AAA+5BBB,M3.5.0,M10.5.0", 1); }, -5 * 3600},
      {"the last variable removed, TZ gone, then one added",
       [] {
         // The clock is not read between these changes. It meets just the outcome: no TZ, and a
         // variable it may have seen before, now with another value.
         unsetenv("TZ");
         unsetenv("PULSEGYM_CLOCK_TEST_B");
         setenv("PULSEGYM_CLOCK_TEST_B", "2", 1);
       },
       kSystemZone},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    // setenv changes just the environment; tzset makes the C library take the new zone from it
    // before the conversions below.
    tzset();
    const DateTime now = Clock::Now();
    // Converted straight from the instant, this is the reference for the steps where the machine's
    // own zone applies and no fixed offset can be given.
    const DateTime fresh = DateTime::FromUnix(instant);
    EXPECT_EQ(now.UtcOffsetSeconds(), step.offset == kSystemZone ? fresh.UtcOffsetSeconds() : step.offset);
    EXPECT_EQ(now.UtcOffsetSeconds(), fresh.UtcOffsetSeconds());
    EXPECT_EQ(now, fresh);
  }
  // The last step put this variable back; left in place, it would stay in the process for the
  // tests that follow.
  unsetenv("PULSEGYM_CLOCK_TEST_B");
}
