#include "game/rewards/SignMgr.h"

#include <optional>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "game/frame/Send.h"
#include "game/rewards/RewardAmount.h"
#include "game/rewards/RewardMgr.h"
#include "game/store/LocalDataBuffer.h"
#include "game/store/TimeMgr.h"
#include "game/tables/RefSign.h"

namespace {

// An absent or unreadable date counts as long ago, so the next day can be claimed.
engine::DateTime StoredSignDate() {
  std::optional<engine::DateTime> stored;
  if (LocalDataBuffer::HasKey(SignMgr::lastSignDateKey)) {
    stored = engine::DateTime::Parse(LocalDataBuffer::GetString(SignMgr::lastSignDateKey, ""));
  }
  return stored.value_or(engine::DateTime::MinValue());
}

// A count outside the cycle would leave no day to claim for good; it is brought back into it.
int StoredSignDay() {
  const int stored = LocalDataBuffer::GetInt(SignMgr::signDayKey, 0);
  if (stored >= 0 && stored <= SignMgr::SignDayCount) return stored;
  const int fixed = stored < 0 ? 0 : SignMgr::SignDayCount;
  engine::Log::Error("stored sign-in day " + std::to_string(stored) +
                     " is outside the calendar; it reads as " + std::to_string(fixed));
  return fixed;
}

}  // namespace

void SignMgr::Init() {
  InitData();
  InitMsg();
}

void SignMgr::InitData() {
  signDay = StoredSignDay();
  lastSinDate = StoredSignDate();
  BringLastSignDateBackToToday();
  signInfoList.clear();
  for (int day = 1; day <= SignDayCount; ++day) {
    const RefSign* record = RefSign::GetRef(day);
    if (!record) continue;
    signInfoList.push_back(std::make_unique<SignData>(*record));
    signInfoList.back()->Refresh();
  }
}

void SignMgr::InitMsg() {
  subscriptions.Add(SendType::OpenGame, BroadcastCallBack::Of<&SignMgr::OnOpenGame>(this));
}

void SignMgr::ClearMsg() {
  subscriptions.Clear();
}

void SignMgr::OnOpenGame(const Payload&) {
  BringLastSignDateBackToToday();
  if (GetLastSignTimeInterval() > 0 && SignDay() > SignDayCount - 1) SetSignDay(0);
  RefreshSignState();
}

void SignMgr::RefreshSignState() {
  for (const auto& info : signInfoList) info->Refresh();
}

bool SignMgr::HasCanSign() const {
  for (const auto& info : signInfoList) {
    if (info->SignState() == ::SignState::CanSign) return true;
  }
  return false;
}

SignData* SignMgr::GetSignInfo(int day) {
  for (const auto& info : signInfoList) {
    if (info->Data->Day == day) return info.get();
  }
  return nullptr;
}

bool SignMgr::CanSign() {
  BringLastSignDateBackToToday();
  SignData* next = GetSignInfo(SignDay() + 1);
  if (!next) return false;
  next->Refresh();
  return next->SignState() == ::SignState::CanSign;
}

bool SignMgr::TrySign(int times, int& day) {
  day = SignDay() + 1;
  if (!CanSign()) {
    engine::Log::Error("the day can not sign: " + std::to_string(day));
    return false;
  }
  SignData* info = GetSignInfo(day);
  SetLastSinDate(engine::Clock::Now());
  SetSignDay(SignDay() + 1);
  if (RewardData* reward = RewardMgr::Instance().GetRewardData(info->Data->RewardType)) {
    reward->AddReward(MultipliedRewardValue(times, info->Data->Value));
  }
  info->Refresh();
  return true;
}

bool SignMgr::TrySign(int times) {
  int day = 0;
  return TrySign(times, day);
}

// A claim dated far after today was made by a clock that once ran far ahead: it counts as today's
// claim, so the next day can be claimed tomorrow rather than when the clock gets there. A clock set
// back a few days keeps the next day locked until it passes the claim's date.
void SignMgr::BringLastSignDateBackToToday() {
  const engine::DateTime now = engine::Clock::Now();
  if (engine::DateTime::CalendarDaysBetween(LastSinDate(), now) >= -TimeMgr::kFarAheadDays) return;
  engine::Log::Warning("the last sign-in claim is dated " + LastSinDate().ToString() +
                       ", far after today; it counts as today's");
  SetLastSinDate(now);
}

int SignMgr::GetLastSignTimeInterval() const {
  return static_cast<int>(engine::DateTime::CalendarDaysBetween(LastSinDate(), engine::Clock::Now()));
}

void SignMgr::SetSignDay(int value) {
  signDay = value;
  LocalDataBuffer::SetInt(signDayKey, value);
  Send::SendMsg(SendType::SignDayChange, Payload{value});
}

void SignMgr::SetLastSinDate(engine::DateTime value) {
  lastSinDate = value;
  LocalDataBuffer::SetString(lastSignDateKey, value.ToStoredString());
}
