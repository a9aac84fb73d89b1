#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A local wall-clock date and time to the second, from 0001-01-01 00:00:00 to 9999-12-31 23:59:59
// (proleptic Gregorian calendar). Its text form "YYYY-MM-DD HH:MM:SS" is lossless and
// independent of the user's locale.
class DateTime {
 public:
  constexpr DateTime() = default;

  static DateTime MinValue();
  static DateTime MaxValue();
  // Fields out of range are clamped into the valid span of the calendar.
  static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
  static std::optional<DateTime> Parse(std::string_view text);
  // Local time of a Unix instant, in the machine's time zone; instants outside the span give
  // MinValue or MaxValue.
  static DateTime FromUnix(std::int64_t unixSeconds);

  std::string ToString() const;
  std::int64_t ToUnix() const;

  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;
  // Midnight of the same calendar date.
  DateTime Date() const;
  // Whole calendar days from `from`'s date to `to`'s date (times of day ignored); negative when `to` is
  // earlier.
  static std::int64_t CalendarDaysBetween(DateTime from, DateTime to);

  DateTime AddSeconds(std::int64_t seconds) const;
  DateTime AddDays(std::int64_t days) const { return AddSeconds(days * 86400); }
  // Seconds from `other` to this.
  std::int64_t SecondsSince(DateTime other) const { return seconds_ - other.seconds_; }
  std::int64_t TotalSeconds() const { return seconds_; }

  constexpr auto operator<=>(const DateTime&) const = default;

 private:
  explicit constexpr DateTime(std::int64_t seconds) : seconds_(seconds) {}
  std::int64_t seconds_ = 0;  // since 0001-01-01 00:00:00
};

}  // namespace engine
