#include "game/economy/DayInfo.h"

#include "game/economy/EconomyKey.h"
#include "game/store/LocalDataBuffer.h"

DayInfo::DayInfo(int id) : personId(id) {
  currentDay = LocalDataBuffer::GetInt(Key(DayKey), 1);
  progress = LocalDataBuffer::GetFloat(Key(ProgresssKey), 0.0f);
  nextDayLeft = LocalDataBuffer::GetInt(Key(NextDayLeftKey), 0);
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
