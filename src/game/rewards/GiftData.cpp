#include "game/rewards/GiftData.h"

#include <optional>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "game/frame/Send.h"
#include "game/store/TimeMgr.h"
#include "game/rewards/RewardAmount.h"
#include "game/rewards/RewardMgr.h"
#include "game/rewards/StoredKey.h"
#include "game/store/LocalDataBuffer.h"
#include "game/tables/RefGift.h"

namespace {

std::string KeyOf(const char* pattern, int id) {
  return FillKey(pattern, std::to_string(id));
}

}  // namespace

GiftData::GiftData(const RefGift& record) : data(&record) {
  const std::string stateKey = KeyOf(StateKey, Id());
  const int storedState = LocalDataBuffer::GetInt(stateKey, static_cast<int>(GiftState::Ready));
  if (EnumIsMember(static_cast<GiftState>(storedState))) {
    state = static_cast<GiftState>(storedState);
  } else {
    engine::Log::Error("stored state " + std::to_string(storedState) + " of gift " + std::to_string(Id()) +
                       " is unknown; it reads as Ready");
  }
  const std::string timeKey = KeyOf(StateTimeKey, Id());
  std::optional<engine::DateTime> storedTime;
  if (LocalDataBuffer::HasKey(timeKey))
    storedTime = engine::DateTime::Parse(LocalDataBuffer::GetString(timeKey, ""));
  stateChangeTime = storedTime.value_or(engine::Clock::Now());
}

int GiftData::Id() const {
  return data->Id;
}

void GiftData::SetState(GiftState value) {
  state = value;
  StateChange.Invoke(value);
  Send::SendMsg(SendType::GiftStateChange, Payload{this});
  LocalDataBuffer::SetInt(KeyOf(StateKey, Id()), static_cast<int>(value));
}

void GiftData::SetStateChangeTime(engine::DateTime value) {
  stateChangeTime = value;
  LocalDataBuffer::SetString(KeyOf(StateTimeKey, Id()), value.ToStoredString());
}

// The start time is set before the state is told, so whoever redraws on the change already sees the
// new countdown.
void GiftData::ChangeState(GiftState toState) {
  if (toState == GiftState::ReducingTime) SetStateChangeTime(engine::Clock::Now());
  SetState(toState);
}

double GiftData::WaitSeconds() const {
  return static_cast<double>(data->Time) * 60.0;
}

// Real seconds since the countdown began; negative while a clock set back catches up.
double GiftData::SecondsCounted() const {
  return static_cast<double>(engine::Clock::Now().SecondsSince(StateChangeTime()));
}

// A countdown that began far after now was started by a clock that once ran far ahead: it counts
// from now, so the gift does not wait for the clock to get there.
void GiftData::BringStartBackToNow() {
  const engine::DateTime now = engine::Clock::Now();
  if (!TimeMgr::IsFarAhead(StateChangeTime(), now)) return;
  engine::Log::Warning("gift " + std::to_string(Id()) + " began its countdown at " +
                       StateChangeTime().ToString() + ", far after now; it counts from now");
  SetStateChangeTime(now);
}

void GiftData::Tick() {
  if (State() != GiftState::ReducingTime) return;
  BringStartBackToNow();
  if (SecondsCounted() > WaitSeconds()) SetState(GiftState::CanTaken);
}

double GiftData::GetLiftTime() const {
  const double left = WaitSeconds() - SecondsCounted();
  return left > 0.0 ? left : 0.0;
}

bool GiftData::TryGetReward(int times) {
  if (State() != GiftState::CanTaken) {
    engine::Log::Error("can not taken");
    return false;
  }
  SetState(GiftState::Taken);
  if (RewardData* reward = RewardMgr::Instance().GetRewardData(data->RewardType)) {
    reward->AddReward(MultipliedRewardValue(times, data->Value));
  }
  return true;
}

void GiftData::Reset() {
  SetState(GiftState::Ready);
}
