#pragma once

#include <functional>

#include "engine/core/Routine.h"
#include "game/frame/Singleton.h"
#include "game/services/ADType.h"

// The ad policy under AdMediator: the ad-removal flag, interstitial pacing, banners, and turning the
// network's reward into a callback on the main thread a moment later.
class AdManager : public Singleton<AdManager> {
 public:
  static constexpr const char* REMOVE_AD_KEY = "REMOVE_NO_KEY";

  void Init();
  // Advances the interstitial pacing clock; once per frame.
  void OnUpdate();

  bool IsRewardADReady(bool isTip);
  void ShowReward(ADType type, std::function<void()> done, std::function<void()> cancel);
  void OnRVRewardUser();
  // True from the network's reward until the screen's callback ran: the video is over, but the
  // window it was watched for must stay until it has been paid.
  bool IsRewardOnItsWay() const { return rewardsOnTheirWay > 0; }
  void OnRVFailedToShowEvent();

  bool IsInterADReady();
  void ShowInterAD();
  void OnInterClose();
  void ResetInterTime();
  void RemoveAds();
  void ShowBannerAD();
  void HideBannerAD();

  bool IsRemoveAD() const { return m_isRemoveAD; }
  void SetIsRemoveAD(bool value);

  float curInterTime = 0.0f;
  bool isReadyInterTime = false;
  ADType adType = ADType::None;
  std::function<void()> rewardDoneCallBack;
  std::function<void()> rewardCancelCallBack;
  const engine::WaitForSeconds delayRewardTime{0.1f};

 private:
  friend class Singleton<AdManager>;
  AdManager() = default;

  engine::Routine DelayReward();

  bool m_isRemoveAD = false;
  int rewardsOnTheirWay = 0;
};
