/*
 * Stands between the screens and AdManager for rewarded videos. Tick polls readiness and
 * broadcasts changes, while ShowReward keeps the screen's callbacks here and hands AdManager its
 * own, so that analytics and the completion message surround the screen's reward.
 */
#include "game/services/AdMediator.h"

#include <utility>

#include "engine/core/Time.h"
#include "game/frame/Send.h"
#include "game/services/AdManager.h"
#include "game/services/DataStatistics.h"

namespace {

// Takes the callback out before running it, so a callback that starts another video keeps its own.
void InvokeAndClear(std::function<void()>& callback) {
  if (!callback) return;
  std::function<void()> call = std::move(callback);
  callback = nullptr;
  call();
}

}  // namespace

void AdMediator::Tick() {
  timer += engine::Time::DeltaTime();
  // The excess is dropped: with frames of 0.4 s the timer reaches 1.6 on the fourth, samples, and
  // restarts from 0, not 0.1.
  if (timer > kPollSeconds) {
    timer = 0.0f;
    SetAdReady(IsReadyReward());
  }
}

bool AdMediator::IsReadyReward() {
  return AdManager::Instance().IsRewardADReady(false);
}

void AdMediator::SetAdReady(bool value) {
  const bool changed = value != adReady;
  // Stored before the broadcast, so a listener that asks AdReady() gets the new value.
  adReady = value;
  if (changed) Send::SendMsg(SendType::AdReadyChange, Payload{value});
}

void AdMediator::ShowReward(ADType type, std::function<void()> done, std::function<void()> cancel) {
  adType = type;
  rewardDoneCallBack = std::move(done);
  rewardCancelCallBack = std::move(cancel);
  DataStatistics::Instance().AdStartShow(type);
  AdManager::Instance().ShowReward(
      type, [this] { AdSuccess(); }, [this] { AdCancel(); });
}

void AdMediator::AdSuccess() {
  // Reported before the callback, which may start another video and overwrite adType.
  DataStatistics::Instance().AdComplete(adType);
  InvokeAndClear(rewardDoneCallBack);
  Send::SendMsg(SendType::AdComplete);
}

void AdMediator::AdCancel() {
  InvokeAndClear(rewardCancelCallBack);
}
