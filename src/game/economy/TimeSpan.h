#pragma once

#include <cstdint>

// A span of time to the millisecond, as the countdown texts split it: whole days are dropped,
// hours run 0-23, minutes and seconds 0-59.
class TimeSpan {
 public:
  constexpr TimeSpan() = default;
  constexpr explicit TimeSpan(std::int64_t milliseconds) : milliseconds_(milliseconds) {}

  // Seconds rounded to the nearest millisecond (halves away from zero). A value that is not a
  // number gives zero; one beyond the span's range is held at its end.
  static TimeSpan FromSeconds(double seconds);

  constexpr int Hours() const { return static_cast<int>(milliseconds_ / 3600000 % 24); }
  constexpr int Minutes() const { return static_cast<int>(milliseconds_ / 60000 % 60); }
  constexpr int Seconds() const { return static_cast<int>(milliseconds_ / 1000 % 60); }

 private:
  std::int64_t milliseconds_ = 0;
};
