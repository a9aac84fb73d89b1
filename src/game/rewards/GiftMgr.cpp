#include "game/rewards/GiftMgr.h"

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "game/store/LocalDataBuffer.h"
#include "game/store/TimeMgr.h"
#include "game/tables/RefGift.h"

void GiftMgr::Init() {
  giftDataList.clear();
  for (const RefGift& record : RefGift::cacheMap.Values())
    giftDataList.push_back(std::make_unique<GiftData>(record));
  std::optional<engine::DateTime> stored;
  if (LocalDataBuffer::HasKey(RefreshTimeKey)) {
    stored = engine::DateTime::Parse(LocalDataBuffer::GetString(RefreshTimeKey, ""));
  }
  refreshTime = stored.value_or(engine::Clock::Now());
  currentId = LocalDataBuffer::GetInt(IdKey, 0);
  TryStart();
}

void GiftMgr::TryStart() {
  if (CurrentId() != 0) return;
  GiftData* first = GetGiftData(0);
  if (!first || first->State() != GiftState::Ready) return;
  first->ChangeState(GiftState::ReducingTime);
  SetRefreshTime(engine::Clock::Now());
}

void GiftMgr::Tick() {
  const engine::DateTime now = engine::Clock::Now();
  const std::int64_t days = engine::DateTime::CalendarDaysBetween(RefreshTime(), now);
  if (days > 0) {
    Reset();
    SetRefreshTime(now);
  } else if (days < -TimeMgr::kFarAheadDays) {
    // Started far after today, by a clock that once ran far ahead: today counts as the day it
    // started, so the chain starts over at the next midnight, not when the clock gets there. A clock
    // set back only a few days still waits for the start's day to pass.
    engine::Log::Warning("the gift chain was started on " + RefreshTime().ToString() +
                         ", far after today; it counts as started today");
    SetRefreshTime(now);
  }
  for (const auto& gift : giftDataList) gift->Tick();
}

void GiftMgr::Reset() {
  for (const auto& gift : giftDataList) gift->Reset();
  SetCurrentId(0);
  TryStart();
}

GiftData* GiftMgr::GetGiftData(int id) {
  for (const auto& gift : giftDataList) {
    if (gift->Id() == id) return gift.get();
  }
  return nullptr;
}

void GiftMgr::GetReward(GiftData* data, int times) {
  if (!data) {
    engine::Log::Error("can not taken");
    return;
  }
  if (!data->TryGetReward(times)) return;
  SetCurrentId(CurrentId() + 1);
  if (GiftData* next = GetGiftData(CurrentId())) next->ChangeState(GiftState::ReducingTime);
}

bool GiftMgr::HasCollect() const {
  for (const auto& gift : giftDataList) {
    if (gift->State() == GiftState::CanTaken) return true;
  }
  return false;
}

void GiftMgr::SetCurrentId(int value) {
  currentId = value;
  CurrentIdChange.Invoke(value);
  LocalDataBuffer::SetInt(IdKey, value);
}

void GiftMgr::SetRefreshTime(engine::DateTime value) {
  refreshTime = value;
  LocalDataBuffer::SetString(RefreshTimeKey, value.ToStoredString());
}
