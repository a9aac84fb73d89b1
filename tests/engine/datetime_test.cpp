#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/DateTime.h"

using engine::DateTime;

TEST(DateTime, TextFormRoundTripsAndRejectsMalformed) {
  for (const char* text :
       {"0001-01-01 00:00:00", "2024-02-29 23:59:59", "1999-12-31 12:00:01", "9999-12-31 23:59:59"}) {
    auto parsed = DateTime::Parse(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(parsed->ToString(), text);
  }
  for (const char* bad :
       {"", "2023-02-29 00:00:00", "2024-13-01 00:00:00", "2024-01-01T00:00:00", "2024-1-01 00:00:00",
        "2024-01-01 24:00:00", "abcd-ef-gh ij:kl:mn", "2024-01-01 00:00:00 "}) {
    EXPECT_FALSE(DateTime::Parse(bad)) << bad;
  }
  EXPECT_EQ(DateTime::MinValue().ToString(), "0001-01-01 00:00:00");
  EXPECT_EQ(DateTime::MaxValue().ToString(), "9999-12-31 23:59:59");
}

TEST(DateTime, CalendarDaysIgnoreTimeOfDay) {
  auto late = DateTime::FromParts(2026, 12, 31, 23, 59, 59);
  auto early = DateTime::FromParts(2027, 1, 1, 0, 0, 1);
  EXPECT_EQ(DateTime::CalendarDaysBetween(late, early), 1);
  EXPECT_EQ(DateTime::CalendarDaysBetween(early, late), -1);
  EXPECT_EQ(DateTime::CalendarDaysBetween(late, late.AddSeconds(-86399 + 1)), 0);
  EXPECT_EQ(DateTime::CalendarDaysBetween(DateTime::FromParts(2024, 2, 28), DateTime::FromParts(2024, 3, 1)),
            2);
  EXPECT_EQ(early.SecondsSince(late), 2);
  EXPECT_EQ(DateTime::MaxValue().AddSeconds(10), DateTime::MaxValue());
}

namespace {

// Sets the process time zone for its lifetime and puts the previous one back.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) previous_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (previous_) {
      setenv("TZ", previous_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> previous_;
};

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
    ScopedTimeZone zone(c.tz);
    DateTime local = DateTime::FromUnix(c.unix);
    EXPECT_EQ(local.ToString(), c.local) << c.tz;
    EXPECT_EQ(local.ToUnix(), c.unix) << c.tz;
  }
  ScopedTimeZone utc("UTC");
  EXPECT_EQ(DateTime::FromUnix(253402300800), DateTime::MaxValue());
  EXPECT_EQ(DateTime::FromUnix(400000000000), DateTime::MaxValue());
  EXPECT_EQ(DateTime::FromUnix(-62135596801), DateTime::MinValue());
  EXPECT_EQ(DateTime::FromUnix(-62135596800), DateTime::MinValue());
}

TEST_F(ClockTest, SetAndAdvanceMoveAVirtualClock) {
  using engine::Clock;
  const DateTime start = DateTime::FromParts(2026, 12, 31, 23, 59, 30);
  Clock::Set(start);
  EXPECT_TRUE(Clock::IsVirtual());
  EXPECT_EQ(Clock::Now(), start);
  EXPECT_EQ(Clock::UnixNow(), static_cast<double>(start.ToUnix()));

  Clock::Advance(29.75);
  EXPECT_EQ(Clock::Now(), start.AddSeconds(29));
  Clock::Advance(0.25);
  EXPECT_EQ(Clock::Now().ToString(), "2027-01-01 00:00:00");
  // Many small steps add up to whole seconds without drifting below them.
  for (int i = 0; i < 6000; ++i) Clock::Advance(0.01);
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
  Clock::Advance(1e20);
  EXPECT_EQ(Clock::Now(), DateTime::MaxValue());
  Clock::Advance(-1e20);
  EXPECT_EQ(Clock::Now(), DateTime::MinValue());
  Clock::Advance(86400);
  EXPECT_EQ(Clock::Now().ToString(), "0001-01-02 00:00:00");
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
  EXPECT_NEAR(frozen, before, 1.0);
  EXPECT_EQ(Clock::UnixNow(), frozen);
  Clock::Advance(10);
  EXPECT_DOUBLE_EQ(Clock::UnixNow(), frozen + 10);

  Clock::SetVirtual(false);
  EXPECT_NEAR(Clock::UnixNow(), frozen + 10, 1.0);
  Clock::Reset();
  const double system = Clock::UnixNow();
  EXPECT_NEAR(system + 3610, frozen + 10, 2.0);
}
