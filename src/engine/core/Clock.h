#pragma once

#include <cstdint>

#include "engine/core/DateTime.h"

namespace engine {

// The wall clock. Game code reads the time of day only here, never from the system directly, so
// tests and scripts can set it and move it. By default it follows the system clock; once Set or
// made virtual, it stands still except when advanced.
class Clock {
 public:
  // Local date-time now.
  static DateTime Now();
  // Seconds since 1970-01-01 00:00:00 UTC, with fraction.
  static double UnixNow();

  // Makes the clock virtual at the given local time.
  static void Set(DateTime local);
  static void SetUnix(double unixSeconds);
  // Moves the clock by `seconds` (either mode).
  static void Advance(double seconds);
  // Virtual: the clock only moves through Advance. Switching keeps the current reading.
  static void SetVirtual(bool isVirtual);
  static bool IsVirtual() { return virtual_; }
  // Back to the system clock with no offset.
  static void Reset();

 private:
  static double SystemUnixNow();
  static void SetVirtualReading(double unixSeconds);
  static inline bool virtual_ = false;
  // The virtual reading is kept as whole seconds plus a small fraction: a single double at Unix-time
  // magnitude rounds away about a microsecond per second of 1/60 s steps, so a minute of frames
  // would read a second short.
  static inline std::int64_t virtualWhole_ = 0;
  static inline double virtualFraction_ = 0.0;
  static inline double offset_ = 0.0;

  // The local reading of one whole second, read again only when the second, the zone setting or
  // the zone the C library has loaded (its names and offsets) differs: the frame asks for the time
  // of day many times a second.
  static DateTime LocalReading(std::int64_t unixSeconds);
  struct ZoneMark {
    const char* setting = nullptr;  // the TZ variable: a new value is a new string
    const char* standardName = nullptr;
    const char* summerName = nullptr;
    long westOfUtc = 0;
    int summer = 0;
    bool operator==(const ZoneMark&) const = default;
  };
  static ZoneMark CurrentZoneMark();
  struct Reading {
    bool valid = false;
    std::int64_t unixSeconds = 0;
    ZoneMark zone;
    DateTime local;
  };
  static Reading lastReading_;
};

}  // namespace engine
