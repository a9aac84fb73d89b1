#include <gtest/gtest.h>

#include "engine/core/DateTime.h"

using engine::DateTime;

TEST(DateTime, TextFormRoundTripsAndRejectsMalformed) {
  for (const char* text : {"0001-01-01 00:00:00", "2024-02-29 23:59:59", "1999-12-31 12:00:01", "9999-12-31 23:59:59"}) {
    auto parsed = DateTime::Parse(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(parsed->ToString(), text);
  }
  for (const char* bad : {"", "2023-02-29 00:00:00", "2024-13-01 00:00:00", "2024-01-01T00:00:00", "2024-1-01 00:00:00",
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
  EXPECT_EQ(DateTime::CalendarDaysBetween(DateTime::FromParts(2024, 2, 28), DateTime::FromParts(2024, 3, 1)), 2);
  EXPECT_EQ(early.SecondsSince(late), 2);
  EXPECT_EQ(DateTime::MaxValue().AddSeconds(10), DateTime::MaxValue());
}
