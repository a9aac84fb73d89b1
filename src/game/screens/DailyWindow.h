#pragma once

#include <vector>

#include "engine/core/DateTime.h"
#include "game/frame/BroadcastCallBack.h"
#include "game/frame/MsgSubscription.h"
#include "game/windows/BaseWindowWrapper.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine
class DailyItem;

// The sign-in calendar: one row per day with its reward and state, today's claim once or doubled
// after a rewarded video, and the time left until the next day can be claimed when none can now.
class DailyWindow : public BaseWindowWrapper<DailyWindow> {
 public:
  // Seconds between refreshes of the countdown.
  static constexpr float kTimeRefreshSeconds = 1.0f;

  std::vector<DailyItem*> giftItemList;
  engine::Button* btnAd = nullptr;
  engine::Image* imgAd = nullptr;
  engine::Button* btnClaim = nullptr;
  engine::Button* btnClose = nullptr;
  engine::Text* txtTime = nullptr;
  engine::GameObject* goTip = nullptr;
  float timer = 0.0f;
  // The local calendar date the day states were last worked out for.
  engine::DateTime shownDate;

  // Lets templates name the window and its rows.
  static void RegisterComponents();

  void InitCtrl() override;
  void OnPreOpen() override;
  void OnOpen() override;
  void InitMsg() override;
  void ClearMsg() override;
  void Update() override;
  void OnDestroy() override;

  void OnBtnAd();
  void OnBtnClaim();
  void OnBtnClose();
  // The rewarded video for the double claim was watched to the end.
  void SuccessAd();

  void RefreshBtn();
  void RefreshAdBtn(bool isReady);
  void RefreshTime();

  void OnSignStateChange(const Payload& objs);
  void OnAdReadyChange(const Payload& objs);

 private:
  void FindControls();
  void CreateItems();
  void RefreshDayStates();
  void BindButtons();

  MsgSubscriptions subscriptions;
};
