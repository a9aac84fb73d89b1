#include "game/store/TimeMgr.h"

#include <climits>
#include <cmath>
#include <optional>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/frame/Send.h"
#include "game/store/LocalDataBuffer.h"

namespace {

std::optional<engine::DateTime> StoredDateTime(const char* key) {
  if (!LocalDataBuffer::HasKey(key)) return std::nullopt;
  return engine::DateTime::Parse(LocalDataBuffer::GetString(key, ""));
}

// The game was opened on at least one day; a count below that is damage, and reads as the first day.
int StoredActiveDays() {
  const int stored = LocalDataBuffer::GetInt(TimeMgr::kActiveTimeKey, 1);
  if (stored >= 1) return stored;
  engine::Log::Error("stored active days " + std::to_string(stored) + " are below 1; they read as 1");
  return 1;
}

// Seconds of play are a count from 0; anything else (no number, endless, below 0) starts it again.
double StoredGameTotalTime() {
  const double stored = LocalDataBuffer::GetDouble(TimeMgr::kGameTimeKey, 0.0);
  if (std::isfinite(stored) && stored >= 0.0) return stored;
  engine::Log::Error("stored play time " + LocalDataBuffer::FormatDouble(stored) +
                     " is not a count of seconds; it reads as 0");
  return 0.0;
}

}  // namespace

void TimeMgr::Init() {
  InitData();
  RefreshOpenGameTime();
  InitMsg();
}

void TimeMgr::InitData() {
  leaveGameTime = StoredDateTime(kLeaveGameTimeKey).value_or(engine::DateTime::MaxValue());
  if (auto stored = StoredDateTime(kFirstLoginTimeKey)) {
    firstLoginTime = *stored;
  } else {
    SetFirstLoginTime(engine::Clock::Now());
  }
  openGameTime = StoredDateTime(kOpenGameTimeKey).value_or(engine::Clock::Now());
  activeDays = StoredActiveDays();
  gameTotalTime = StoredGameTotalTime();
}

void TimeMgr::InitMsg() {
  subscriptions.Add(SendType::OpenGame, BroadcastCallBack::Of<&TimeMgr::OnOpenGame>(this));
  subscriptions.Add(SendType::LeaveGame, BroadcastCallBack::Of<&TimeMgr::OnLeaveGame>(this));
}

void TimeMgr::Clear() {
  subscriptions.Clear();
}

void TimeMgr::RefreshOpenGameTime() {
  const engine::DateTime now = engine::Clock::Now();
  // The count stops at the largest int rather than wrapping round to a negative one.
  if (engine::DateTime::CalendarDaysBetween(openGameTime, now) > 0 && ActiveDays() < INT_MAX)
    SetActiveDays(ActiveDays() + 1);
  SetOpenGameTime(now);
}

void TimeMgr::OnOpenGame(const Payload&) {
  RefreshOpenGameTime();
  // Coming back is when the time away is paid for: the offline offer decides whether to appear.
  if (onReturn) onReturn();
}

void TimeMgr::OnLeaveGame(const Payload&) {
  SetLeaveGameTime(engine::Clock::Now());
}

void TimeMgr::Tick() {
  timer += engine::Time::DeltaTime();
  if (timer > 1.0f) {
    timer = 0.0f;
    SetGameTotalTime(GameTotalTime() + 1.0);
    Send::SendMsg(SendType::GameTotalTimeChange);
  }
}

std::int64_t TimeMgr::GetTimeStamp(bool bflag) const {
  const double seconds = engine::Clock::UnixNow();
  // nearbyint rounds half to even in the default rounding mode.
  return static_cast<std::int64_t>(std::nearbyint(bflag ? seconds : seconds * 1000.0));
}

double TimeMgr::GetTimeStamp() const {
  return engine::Clock::UnixNow();
}

void TimeMgr::SetOpenGameTime(engine::DateTime value) {
  openGameTime = value;
  LocalDataBuffer::SetString(kOpenGameTimeKey, value.ToStoredString());
}

void TimeMgr::SetLeaveGameTime(engine::DateTime value) {
  leaveGameTime = value;
  LocalDataBuffer::SetString(kLeaveGameTimeKey, value.ToStoredString());
}

void TimeMgr::SetFirstLoginTime(engine::DateTime value) {
  firstLoginTime = value;
  LocalDataBuffer::SetString(kFirstLoginTimeKey, value.ToStoredString());
}

void TimeMgr::SetActiveDays(int value) {
  activeDays = value;
  LocalDataBuffer::SetInt(kActiveTimeKey, value);
  Send::SendMsg(SendType::ActiveDaysChange);
}

void TimeMgr::SetGameTotalTime(double value) {
  gameTotalTime = value;
  LocalDataBuffer::SetDouble(kGameTimeKey, value);
}
