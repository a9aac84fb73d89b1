#pragma once

#include <memory>
#include <vector>

#include "engine/core/DateTime.h"
#include "game/frame/BroadcastCallBack.h"
#include "game/frame/MsgSubscription.h"
#include "game/frame/Singleton.h"
#include "game/rewards/SignData.h"

// The seven-day sign-in calendar: one claim per calendar day, days in order, gaps allowed; after the
// seventh claim the calendar starts again at day 1 on a later calendar day.
class SignMgr : public Singleton<SignMgr> {
 public:
  static constexpr int SignDayCount = 7;
  static constexpr const char* signDayKey = "signDayKey";
  static constexpr const char* lastSignDateKey = "lastSignDateKey";

  void Init();
  void InitData();
  void InitMsg();
  void ClearMsg();
  void OnOpenGame(const Payload& objs);
  void RefreshSignState();
  // Reads the states as they are, without refreshing them.
  bool HasCanSign() const;
  // Null when the day has no entry.
  SignData* GetSignInfo(int day);
  bool CanSign();
  // `times` is 1 for the plain claim, 2 after the advertisement; `day` is the day tried.
  bool TrySign(int times, int& day);
  bool TrySign(int times);

  // Whole calendar days from the last claim's date to today's (negative when the clock went back,
  // until the calendar next looks at it).
  int GetLastSignTimeInterval() const;

  int SignDay() const { return signDay; }
  void SetSignDay(int value);
  engine::DateTime LastSinDate() const { return lastSinDate; }
  void SetLastSinDate(engine::DateTime value);

 private:
  friend class Singleton<SignMgr>;
  SignMgr() = default;
  void BringLastSignDateBackToToday();

  engine::DateTime lastSinDate = engine::DateTime::MinValue();
  int signDay = 0;
  std::vector<std::unique_ptr<SignData>> signInfoList;
  MsgSubscriptions subscriptions;
};
