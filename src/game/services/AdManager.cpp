/*
 * Decides when interstitials may appear and carries the outcome of a rewarded video back to its
 * caller. Init connects to the events of AdsHandler; OnUpdate then runs a clock that allows an
 * interstitial once SdkManager::interTime has passed, and showing or closing one, or paying a
 * reward, starts it again. ShowReward stores two callbacks, which the handler's reward and
 * show-failure events run. The ad-removal flag holds back interstitials, not rewarded videos or
 * banners.
 */
#include "game/services/AdManager.h"

#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/frame/CoDelegator.h"
#include "game/services/AdsHandler.h"
#include "game/services/SdkManager.h"
#include "game/services/SdkSettings.h"
#include "game/store/LocalSave.h"

namespace {

const char* BoolText(bool value) {
  return value ? "True" : "False";
}

// Takes the callback out before running it, so a callback that stores a new one keeps it.
void InvokeAndClear(std::function<void()>& callback) {
  if (!callback) return;
  std::function<void()> call = std::move(callback);
  // A moved-from std::function is left in an unspecified state, so it is emptied explicitly.
  callback = nullptr;
  call();
}

}  // namespace

void AdManager::Init() {
  // Read before the handler is looked up, so the saved flag applies even when Init returns early.
  m_isRemoveAD = LocalSave::GetBool(REMOVE_AD_KEY, false);
  AdsHandler* handler = AdsHandler::Instance();
  if (!handler) {
    engine::Log::Error("AdManager.Init: there is no scene to host the ad wrapper");
    return;
  }
  // The key and the listeners must be in place before the handler's Init, which passes appKey to
  // the network and starts the first load.
  handler->appKey = SdkSettings::Current().appKey;
  handler->OnInterCloseEvent.Add([this] { OnInterClose(); });
  handler->OnRVRewardUserEvent.Add([this] { OnRVRewardUser(); });
  handler->OnRVFailedToShowEvent.Add([this] { OnRVFailedToShowEvent(); });
  handler->Init();
}

void AdManager::OnUpdate() {
  // Once ready, the clock stands still until a reset, so a long wait earns one interstitial and
  // not several.
  if (m_isRemoveAD || isReadyInterTime) return;
  curInterTime += engine::Time::DeltaTime();
  if (curInterTime >= SdkManager::interTime) {
    curInterTime = 0.0f;
    isReadyInterTime = true;
  }
}

bool AdManager::IsRewardADReady(bool /*isTip*/) {
  AdsHandler* handler = AdsHandler::Instance();
  return handler && handler->IsRewardADReady();
}

void AdManager::ShowReward(ADType type, std::function<void()> done, std::function<void()> cancel) {
  adType = type;
  // Stored before the video is requested, so an event raised during ShowRewardAD already finds the
  // callbacks of this call.
  rewardDoneCallBack = std::move(done);
  rewardCancelCallBack = std::move(cancel);
  engine::Log::Info("Show Reward");
  if (AdsHandler* handler = AdsHandler::Instance()) handler->ShowRewardAD();
}

void AdManager::OnRVRewardUser() {
  // Counted before the routine starts, so IsRewardOnItsWay holds through the whole 0.1 s wait.
  ++rewardsOnTheirWay;
  CoDelegator::StartCoroutine(DelayReward().Named("DelayReward"));
}

engine::Routine AdManager::DelayReward() {
  co_await delayRewardTime;
  // Lowered before the callback runs: with a single reward under way, IsRewardOnItsWay already
  // answers false inside that callback.
  --rewardsOnTheirWay;
  InvokeAndClear(rewardDoneCallBack);
  // A rewarded video counts as an advertisement for the pacing too.
  curInterTime = 0.0f;
  isReadyInterTime = false;
  adType = ADType::None;
}

void AdManager::OnRVFailedToShowEvent() {
  InvokeAndClear(rewardCancelCallBack);
}

bool AdManager::IsInterADReady() {
  AdsHandler* handler = AdsHandler::Instance();
  return handler && handler->IsInterADReady();
}

void AdManager::ShowInterAD() {
  if (m_isRemoveAD || !isReadyInterTime) {
    engine::Log::Info(std::string("Skip Inter! IsRemoveAD_") + BoolText(m_isRemoveAD) + ":InterTime_" +
                      BoolText(isReadyInterTime));
    return;
  }
  AdsHandler* handler = AdsHandler::Instance();
  if (!handler) return;
  if (handler->IsInterADReady()) {
    handler->ShowInterAD();
    engine::Log::Info("Show Inter");
    // Reset here and again in OnInterClose, so the time the ad spends on screen does not count
    // towards the next one.
    ResetInterTime();
  } else {
    // isReadyInterTime stays set on this path, so a later call can show the ad as soon as it has
    // loaded.
    handler->LoadInterAD();
  }
}

void AdManager::OnInterClose() {
  ResetInterTime();
}

void AdManager::ResetInterTime() {
  curInterTime = 0.0f;
  isReadyInterTime = false;
}

void AdManager::RemoveAds() {
  SetIsRemoveAD(true);
  engine::Log::Info("Remove Inter AD Success!");
}

void AdManager::SetIsRemoveAD(bool value) {
  m_isRemoveAD = value;
  LocalSave::SetBool(REMOVE_AD_KEY, value);
}

void AdManager::ShowBannerAD() {
  AdsHandler* handler = AdsHandler::Instance();
  if (!handler) return;
  handler->LoadBenner();
  handler->ShowBanner();
}

void AdManager::HideBannerAD() {
  if (AdsHandler* handler = AdsHandler::Instance()) handler->HideBanner();
}
