#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/platform/MediationSdk.h"
#include "game/frame/CallbackList.h"
#include "game/frame/SingletonMonoBehavior.h"
#include "game/services/RequestType.h"
#include "game/services/WaitRequest.h"

// The one component that talks to the ad mediation network: starts it, logs and re-raises every
// event it reports, and keeps interstitials and banners loading with a retry delay that grows with
// every failure. Rewarded videos are loaded by the network itself.
class AdsHandler : public SingletonMonoBehavior<AdsHandler> {
 public:
  // The network of this run, set up from SdkSettings when the run has none yet.
  static engine::MediationSdk& Sdk();

  void Init();
  void Update() override;
  void OnDestroy() override;

  bool IsInterADReady();
  void ShowInterAD();
  void LoadInterAD();
  bool IsRewardADReady();
  void ShowRewardAD();
  void LoadBenner();
  void ShowBanner();
  void HideBanner();

  bool IsReadyRequest(RequestType type) const;
  void AddRequestDelayTime(RequestType type);
  void AddRequestFailTime(RequestType type);
  void RemoveRequestFailTime(RequestType type);

  std::string appKey;
  engine::BannerPosition bannerPosition = engine::BannerPosition::Bottom;
  bool isInitSuccess = false;
  std::vector<WaitRequest> waitRequestList;
  engine::RoutineHandle CoLoadInter;
  engine::RoutineHandle CoLoadBanner;

  CallbackList OnADInitEvent;
  CallbackList OnInterLoadEvent;
  CallbackList OnInterLoadFailEvent;
  CallbackList OnInterLoadSucceedEvent;
  CallbackList OnInterShownEvent;
  CallbackList OnInterSucceedShownEvent;
  CallbackList OnInterFailedToShowEvent;
  CallbackList OnInterCloseEvent;
  CallbackList OnInterClickEventEvent;
  CallbackList OnInterRewardUserEvent;
  CallbackList OnRVLoadSucceedEvent;
  CallbackList OnRVShownEvent;
  CallbackList OnRVCloseEvent;
  CallbackList OnRVStartEvent;
  CallbackList OnRVEndEvent;
  CallbackList OnRVRewardUserEvent;
  CallbackList OnRVFailedToShowEvent;
  CallbackList OnBannerLoadEvent;
  CallbackList OnBannerLoadSucceedEvent;
  CallbackList OnBannerLoadFailEvent;
  CallbackList OnBannerClickEvent;
  CallbackList OnBannerShownEvent;
  CallbackList OnBannerDismissedEvent;
  CallbackList OnBannerLeftApplicationEvent;

  // The network's events, one handler each.
  void InterstitialAdReadyEvent();
  void InterstitialAdLoadFailedEvent(const engine::MediationError& error);
  void InterstitialAdShowSucceededEvent();
  void InterstitialAdShowFailedEvent(const engine::MediationError& error);
  void InterstitialAdClickedEvent();
  void InterstitialAdOpenedEvent();
  void InterstitialAdClosedEvent();
  void RewardedVideoAdOpenedEvent();
  void RewardedVideoAdClosedEvent();
  void RewardedVideoAvailabilityChangedEvent(bool available);
  void RewardedVideoAdStartedEvent();
  void RewardedVideoAdEndedEvent();
  void RewardedVideoAdRewardedEvent(const engine::MediationPlacement& placement);
  void RewardedVideoAdShowFailedEvent(const engine::MediationError& error);
  void BannerAdLoadedEvent();
  void BannerAdLoadFailedEvent(const engine::MediationError& error);
  void BannerAdClickedEvent();
  void BannerAdScreenPresentedEvent();
  void BannerAdScreenDismissedEvent();
  void BannerAdLeftApplicationEvent();

 private:
  engine::Routine LoadInterRoutine();
  engine::Routine LoadBannerRoutine();
  void SubscribeSdkEvents();
  void UnsubscribeSdkEvents();

  // Undoes the subscriptions of SubscribeSdkEvents, made on the network `subscribedSdk`.
  std::vector<std::function<void()>> sdkUnsubscribers;
  engine::MediationSdk* subscribedSdk = nullptr;
};
