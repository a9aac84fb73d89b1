#include "game/rewards/RewardMgr.h"

#include <cmath>
#include <optional>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/economy/CurrencyMgr.h"
#include "game/economy/PersonMgr.h"
#include "game/store/LocalDataBuffer.h"
#include "game/store/TimeMgr.h"

void RewardMgr::Init() {
  rewardDataList.clear();
  rewardDataList.push_back(std::make_unique<RewardData>(RewardType::AddEnergy, RewardCategory::Once));
  rewardDataList.push_back(std::make_unique<RewardData>(RewardType::AutoClick, RewardCategory::Time));
  rewardDataList.push_back(std::make_unique<RewardData>(RewardType::DoubleEnergy, RewardCategory::Time));
  rewardDataList.push_back(std::make_unique<RewardData>(RewardType::Spin, RewardCategory::Once));

  spinData = GetRewardData(RewardType::Spin);
  spinData->RewardValueChange.Add([this](float value) { OnSpinValueChange(value); });
  GetRewardData(RewardType::AddEnergy)->RewardAdd.Add([this](int time) { OnRewardAdd(time); });
  ReadSpinState();
  ReadSpinTime();
  ServePersonMgr();
}

void RewardMgr::ServePersonMgr() {
  PersonMgr::Instance().seams.isEnergyDoubled = [] {
    const RewardData* doubled = RewardMgr::Instance().GetRewardData(RewardType::DoubleEnergy);
    return doubled && doubled->RewardValue() > 0.0f;
  };
}

void RewardMgr::ReadSpinState() {
  const int stored = LocalDataBuffer::GetInt(FreeSpinStateKey, static_cast<int>(FreeSpinState::Ready));
  const auto state = static_cast<FreeSpinState>(stored);
  if (EnumIsMember(state)) {
    spinState = state;
    return;
  }
  engine::Log::Error("stored free spin state " + std::to_string(stored) + " is unknown; it reads as Ready");
  spinState = FreeSpinState::Ready;
}

void RewardMgr::ReadSpinTime() {
  std::optional<engine::DateTime> stored;
  if (LocalDataBuffer::HasKey(FreeSpinTimeKey)) {
    stored = engine::DateTime::Parse(LocalDataBuffer::GetString(FreeSpinTimeKey, ""));
  }
  if (stored) {
    spinTime = *stored;
  } else {
    SetSpinTime(engine::Clock::Now());
  }
}

void RewardMgr::Tick() {
  for (const auto& data : rewardDataList) data->Tick();
  timer += engine::Time::DeltaTime();
  if (timer > 1.0f) {
    timer = 0.0f;
    CheckState();
  }
}

RewardData* RewardMgr::GetRewardData(RewardType type) {
  for (const auto& data : rewardDataList) {
    if (data->Type() == type) return data.get();
  }
  engine::Log::Error("no reward data of type " + EnumName(type));
  return nullptr;
}

// Real seconds, so summer time beginning or ending during the count changes nothing; a clock set
// back makes the wait longer until it catches up.
double RewardMgr::GetFreeSpinLeftTime() const {
  return FreeSpinTime - static_cast<double>(engine::Clock::Now().SecondsSince(SpinTime()));
}

void RewardMgr::StartFreeSpinCounting() {
  SetSpinState(FreeSpinState::Counting);
  SetSpinTime(engine::Clock::Now());
}

void RewardMgr::CheckState() {
  if (SpinState() != FreeSpinState::Counting) return;
  BringSpinTimeBackToNow();
  const double left = GetFreeSpinLeftTime();
  FreeSpinLeftTimeChange.Invoke(left);
  if (left <= 0.0) {
    SetSpinState(FreeSpinState::Ready);
    if (spinData) spinData->AddReward(1);
  }
}

// A count that began far after now was started by a clock that once ran far ahead: it counts from
// now, so the free spin does not wait for the clock to get there.
void RewardMgr::BringSpinTimeBackToNow() {
  const engine::DateTime now = engine::Clock::Now();
  if (!TimeMgr::IsFarAhead(SpinTime(), now)) return;
  engine::Log::Warning("the free spin count began at " + SpinTime().ToString() +
                       ", far after now; it counts from now");
  SetSpinTime(now);
}

void RewardMgr::OnRewardAdd(int time) {
  const double gold = PersonMgr::Instance().Ips() * static_cast<double>(time);
  // Nothing is paid, and nothing celebrated, when the amount or the balance it leads to is not a
  // finite number: such a balance would be stored and could never be spent again.
  if (!std::isfinite(gold) || !std::isfinite(CurrencyMgr::Instance().Gold() + gold)) {
    engine::Log::Error("energy reward of " + std::to_string(time) + " seconds would pay " +
                       LocalDataBuffer::FormatDouble(gold) + "; nothing is paid");
    return;
  }
  CurrencyMgr::Instance().AddGold(gold);
  if (screens.openCollectNotice) screens.openCollectNotice();
}

void RewardMgr::OnSpinValueChange(float value) {
  if (value > 0.0f) {
    SetSpinState(FreeSpinState::Ready);
  } else {
    StartFreeSpinCounting();
  }
}

void RewardMgr::SetSpinState(FreeSpinState value) {
  spinState = value;
  SpinStateChange.Invoke(value);
  LocalDataBuffer::SetInt(FreeSpinStateKey, static_cast<int>(value));
}

void RewardMgr::SetSpinTime(engine::DateTime value) {
  spinTime = value;
  LocalDataBuffer::SetString(FreeSpinTimeKey, value.ToStoredString());
}
