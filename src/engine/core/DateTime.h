#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// One instant, read on a local wall clock to the second: the local date and time from 0001-01-01
// 00:00:00 to 9999-12-31 23:59:59 (proleptic Gregorian calendar) together with that clock's offset
// from UTC at the instant. Spans between two values are real seconds, whatever the clock did in
// between (summer time beginning or ending); calendar days go by the local dates.
class DateTime {
 public:
  constexpr DateTime() = default;

  // The ends of the calendar, at offset 0.
  static DateTime MinValue();
  static DateTime MaxValue();
  // A local reading in the machine's time zone. Fields out of range are clamped into the valid span
  // of the calendar; a reading the zone skips (the hour lost in spring) moves on by the gap.
  static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
  // Reads the stored form "YYYY-MM-DD HH:MM:SS +HHMM" (offset east of UTC, "+HHMMSS" when it has
  // seconds) and the older "YYYY-MM-DD HH:MM:SS" without offset, which is taken as local time in the
  // machine's zone.
  static std::optional<DateTime> Parse(std::string_view text);
  // Local time of a Unix instant, in the machine's time zone; instants outside the span give
  // MinValue or MaxValue.
  static DateTime FromUnix(std::int64_t unixSeconds);

  // "YYYY-MM-DD HH:MM:SS": the local reading, as the player saw it.
  std::string ToString() const;
  // "YYYY-MM-DD HH:MM:SS +HHMM": the reading and its offset, lossless; Parse reads it back to the
  // same value on any machine, in any zone.
  std::string ToStoredString() const;
  std::int64_t ToUnix() const;
  // Seconds east of UTC of the local reading.
  int UtcOffsetSeconds() const { return offset_; }

  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;
  // Local midnight of the same calendar date, in the machine's zone.
  DateTime Date() const;
  // Whole calendar days from `from`'s local date to `to`'s (times of day ignored); negative when `to`
  // is earlier.
  static std::int64_t CalendarDaysBetween(DateTime from, DateTime to);

  // `seconds` real seconds later, read in the machine's zone; stops at the ends of the calendar.
  DateTime AddSeconds(std::int64_t seconds) const;
  // The same local time of day `days` calendar days later, in the machine's zone.
  DateTime AddDays(std::int64_t days) const;
  // Real seconds from `other` to this.
  std::int64_t SecondsSince(DateTime other) const { return instant_ - other.instant_; }

  // Ordered by instant; equal only when the local readings are equal too.
  constexpr auto operator<=>(const DateTime&) const = default;

 private:
  constexpr DateTime(std::int64_t instant, std::int32_t offset) : instant_(instant), offset_(offset) {}
  static DateTime FromLocalSeconds(std::int64_t localSeconds);
  std::int64_t LocalSeconds() const { return instant_ + offset_; }

  std::int64_t instant_ = 0;  // UTC seconds since 0001-01-01 00:00:00
  std::int32_t offset_ = 0;   // seconds east of UTC
};

}  // namespace engine
