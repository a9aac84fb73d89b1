#include "engine/core/Clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include <unistd.h>

#include "engine/core/DateTime.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Steps that add up to a whole second (60 frames of 1/60 s) land a hair below it in binary; within
// this much of the next second the reading counts as that second.
constexpr double kWholeSecondTolerance = 1e-9;

}  // namespace

double Clock::SystemUnixNow() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

double Clock::UnixNow() {
  return virtual_ ? static_cast<double>(virtualWhole_) + virtualFraction_ : SystemUnixNow() + offset_;
}

Clock::Reading Clock::lastReading_;

DateTime Clock::Now() {
  if (virtual_) return LocalReading(virtualWhole_);
  return LocalReading(static_cast<std::int64_t>(std::floor(UnixNow())));
}

#if defined(__GLIBC__)
namespace {

// What getenv("TZ") answers, without searching the whole environment every time the frame asks
// for the time. The C library's setenv, putenv and unsetenv change the environment only in these
// ways: a new variable goes at the end (in place, or in a new array), a new value of one replaces
// its entry's pointer, a removal moves the entries after it down by one. So while the array is the
// same one and the entry where TZ was found still points at the same text, TZ is still that text;
// and while no TZ was found and the last entry and the end of the array are where they were, none
// has been added.
struct TzSpot {
  char** environment = nullptr;
  std::size_t index = 0;        // of the TZ entry, or of the end of the array when there is none
  const char* entry = nullptr;  // the TZ entry ("TZ=..."), or the last entry before the end
  bool found = false;
  bool valid = false;
};
TzSpot tzSpot;

bool TzSpotStillHolds(char** environment) {
  const TzSpot& spot = tzSpot;
  if (!spot.valid || environment != spot.environment || !environment) return false;
  if (spot.found) return environment[spot.index] == spot.entry;
  if (environment[spot.index] != nullptr) return false;
  return spot.index == 0 || environment[spot.index - 1] == spot.entry;
}

const char* TzSetting() {
  char** environment = ::environ;
  if (TzSpotStillHolds(environment)) return tzSpot.found ? tzSpot.entry + 3 : nullptr;
  tzSpot = {};
  if (!environment) return std::getenv("TZ");
  std::size_t i = 0;
  for (; environment[i]; ++i) {
    const char* entry = environment[i];
    if (entry[0] == 'T' && entry[1] == 'Z' && entry[2] == '=') {
      tzSpot = {environment, i, entry, true, true};
      return entry + 3;
    }
  }
  tzSpot = {environment, i, i > 0 ? environment[i - 1] : nullptr, false, true};
  return nullptr;
}

}  // namespace

// The C library loads a zone again only in tzset (which mktime and localtime call too), and only
// when the TZ variable says something else than when it last loaded one; it then sets these names
// and offsets from the zone it loaded. setenv gives each value its own string.
Clock::ZoneMark Clock::CurrentZoneMark() {
  return {TzSetting(), ::tzname[0], ::tzname[1], ::timezone, ::daylight};
}

DateTime Clock::LocalReading(std::int64_t unixSeconds) {
  if (lastReading_.valid && lastReading_.unixSeconds == unixSeconds &&
      lastReading_.zone == CurrentZoneMark()) {
    return lastReading_.local;
  }
  const DateTime local = DateTime::FromUnix(unixSeconds);
  // Read after the conversion: the first one loads the zone.
  lastReading_ = {true, unixSeconds, CurrentZoneMark(), local};
  return local;
}
#else
// Other C libraries may read the zone on every conversion: nothing here could tell a change.
Clock::ZoneMark Clock::CurrentZoneMark() {
  return {};
}

DateTime Clock::LocalReading(std::int64_t unixSeconds) {
  return DateTime::FromUnix(unixSeconds);
}
#endif

void Clock::SetVirtualReading(double unixSeconds) {
  const double whole = std::floor(unixSeconds);
  virtualWhole_ = static_cast<std::int64_t>(whole);
  virtualFraction_ = unixSeconds - whole;
}

void Clock::Set(DateTime local) {
  SetUnix(static_cast<double>(local.ToUnix()));
}

void Clock::SetUnix(double unixSeconds) {
  virtual_ = true;
  SetVirtualReading(unixSeconds);
}

void Clock::Advance(double seconds) {
  if (!std::isfinite(seconds)) {
    Log::Warning("clock: a move by " + std::to_string(seconds) + " seconds is ignored");
    return;
  }
  // A local time exists only between the first and the last representable day: a move past either
  // end stops there instead of wrapping the reading around.
  const double lowest = static_cast<double>(DateTime::MinValue().ToUnix());
  const double highest = static_cast<double>(DateTime::MaxValue().ToUnix());
  if (!virtual_) {
    const double system = SystemUnixNow();
    offset_ = std::clamp(offset_ + seconds, lowest - system, highest - system);
    return;
  }
  const double reading = static_cast<double>(virtualWhole_) + virtualFraction_ + seconds;
  if (reading < lowest || reading > highest) {
    SetVirtualReading(std::clamp(reading, lowest, highest));
    return;
  }
  virtualFraction_ += seconds;
  const double carry = std::floor(virtualFraction_ + kWholeSecondTolerance);
  virtualWhole_ += static_cast<std::int64_t>(carry);
  virtualFraction_ -= carry;
  if (virtualFraction_ < 0.0) virtualFraction_ = 0.0;
}

void Clock::SetVirtual(bool isVirtual) {
  if (isVirtual == virtual_) return;
  if (isVirtual) {
    SetVirtualReading(UnixNow());
  } else {
    offset_ = UnixNow() - SystemUnixNow();
  }
  virtual_ = isVirtual;
}

void Clock::Reset() {
  virtual_ = false;
  virtualWhole_ = 0;
  virtualFraction_ = 0.0;
  offset_ = 0.0;
}

}  // namespace engine
