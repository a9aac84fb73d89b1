#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/DateTime.h"
#include "game/frame/BroadcastCallBack.h"
#include "game/frame/MsgSubscription.h"
#include "game/frame/SingletonMonoBehavior.h"

// The game clock: first login, last open and last leave, the count of calendar days the game was
// opened on, and the seconds of play. Everything is kept in the buffered store.
class TimeMgr : public SingletonMonoBehavior<TimeMgr> {
 public:
  static constexpr const char* kOpenGameTimeKey = "OpenGameTimeKey";
  static constexpr const char* kLeaveGameTimeKey = "LeaveGameTimeKey";
  static constexpr const char* kFirstLoginTimeKey = "FirstLoginTimeKey";
  static constexpr const char* kActiveTimeKey = "ActiveTimeKey";
  static constexpr const char* kGameTimeKey = "GameTimeKey";

  // How far after now a stored time may lie and still be a clock set back a little, which the
  // countdowns wait out until the clock catches up. A stored time further ahead was left by a clock
  // that once ran far ahead (or is damage): it counts as now, so nothing waits for years.
  static constexpr int kFarAheadDays = 7;
  static constexpr std::int64_t kFarAheadSeconds = kFarAheadDays * std::int64_t{86400};
  static bool IsFarAhead(engine::DateTime stored, engine::DateTime now) {
    return stored.SecondsSince(now) > kFarAheadSeconds;
  }

  void Init();
  void Tick();
  void Clear();
  void OnOpenGame(const Payload& objs);
  void OnLeaveGame(const Payload& objs);
  void RefreshOpenGameTime();
  // Unix time now: whole seconds (bflag) or milliseconds, rounded half to even.
  std::int64_t GetTimeStamp(bool bflag) const;
  // Unix time now in seconds with fraction.
  double GetTimeStamp() const;

  engine::DateTime OpenGameTime() const { return openGameTime; }
  void SetOpenGameTime(engine::DateTime value);
  engine::DateTime LeaveGameTime() const { return leaveGameTime; }
  void SetLeaveGameTime(engine::DateTime value);
  engine::DateTime FirstLoginTime() const { return firstLoginTime; }
  void SetFirstLoginTime(engine::DateTime value);
  int ActiveDays() const { return activeDays; }
  void SetActiveDays(int value);
  double GameTotalTime() const { return gameTotalTime; }
  void SetGameTotalTime(double value);

  // What coming back pays for, run once the open time is refreshed: the offline offer, which the
  // economy above this store fills in (OfflineEarnings::ServeTimeMgr). Nothing when unset.
  std::function<void()> onReturn;

 private:
  void InitData();
  void InitMsg();

  engine::DateTime leaveGameTime = engine::DateTime::MaxValue();
  engine::DateTime firstLoginTime;
  engine::DateTime openGameTime;
  int activeDays = 1;
  double gameTotalTime = 0.0;
  float timer = 0.0f;
  MsgSubscriptions subscriptions;
};
