#pragma once

#include <string>

// A person's place in the day table: the day reached, the share of it done and the levels still
// missing for the next one. Every property writes its stored key when set.
class DayInfo {
 public:
  static constexpr const char* DayKey = "DayKey_id{0}";
  static constexpr const char* ProgresssKey = "ProgresssKey_id{0}";
  static constexpr const char* NextDayLeftKey = "NextDayLeftKey_id{0}";

  explicit DayInfo(int id);

  int CurrentDay() const { return currentDay; }
  void SetCurrentDay(int value);
  float Progress() const { return progress; }
  void SetProgress(float value);
  int NextDayLeft() const { return nextDayLeft; }
  void SetNextDayLeft(int value);
  int PersonId() const { return personId; }

 private:
  std::string Key(const char* pattern) const;

  int currentDay = 1;
  float progress = 0.0f;
  int nextDayLeft = 0;
  int personId = 0;
};
