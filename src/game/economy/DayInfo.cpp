#include "game/economy/DayInfo.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "game/economy/EconomyKey.h"
#include "game/store/LocalDataBuffer.h"

DayInfo::DayInfo(int id) : personId(id) {
  // A damaged save must not show a day that cannot exist or a share outside the bar: out-of-range
  // values are pulled back in (and logged) rather than trusted. A day beyond the levels is kept: it
  // only waits for the levels to catch up.
  const int storedDay = LocalDataBuffer::GetInt(Key(DayKey), 1);
  currentDay = std::max(storedDay, 1);
  const float storedProgress = LocalDataBuffer::GetFloat(Key(ProgresssKey), 0.0f);
  progress = std::isfinite(storedProgress) ? std::clamp(storedProgress, 0.0f, 1.0f) : 0.0f;
  nextDayLeft = std::max(LocalDataBuffer::GetInt(Key(NextDayLeftKey), 0), 0);
  if (currentDay != storedDay || progress != storedProgress) {
    engine::Log::Error("the stored day of person " + std::to_string(id) + " is out of range (day " +
                       std::to_string(storedDay) + "); it reads as day " + std::to_string(currentDay));
  }
}

std::string DayInfo::Key(const char* pattern) const {
  return EconomyKey(pattern, std::to_string(personId));
}

void DayInfo::SetCurrentDay(int value) {
  currentDay = value;
  LocalDataBuffer::SetInt(Key(DayKey), value);
}

void DayInfo::SetProgress(float value) {
  progress = value;
  LocalDataBuffer::SetFloat(Key(ProgresssKey), value);
}

void DayInfo::SetNextDayLeft(int value) {
  nextDayLeft = value;
  LocalDataBuffer::SetInt(Key(NextDayLeftKey), value);
}
