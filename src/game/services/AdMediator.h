#pragma once

#include <functional>

#include "game/frame/Singleton.h"
#include "game/services/ADType.h"

// What the screens talk to about rewarded videos: whether one can be shown, a cached readiness that
// is broadcast when it changes, showing one for a placement, and calling the screen back once earned.
class AdMediator : public Singleton<AdMediator> {
 public:
  static constexpr float kPollSeconds = 1.5f;

  void Init() {}
  // Once per frame: samples readiness about every 1.5 s.
  void Tick();
  bool IsReadyReward();
  bool AdReady() const { return adReady; }
  // Broadcasts AdReadyChange when the value changes.
  void SetAdReady(bool value);
  void ShowReward(ADType type, std::function<void()> done, std::function<void()> cancel);
  void AdSuccess();
  void AdCancel();

  ADType adType = ADType::None;
  std::function<void()> rewardDoneCallBack;
  std::function<void()> rewardCancelCallBack;
  float timer = 0.0f;

 private:
  friend class Singleton<AdMediator>;
  AdMediator() = default;

  bool adReady = false;
};
