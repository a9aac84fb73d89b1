#pragma once

#include <vector>

#include "game/frame/BroadcastCallBack.h"
#include "game/frame/MsgSubscription.h"
#include "game/windows/BaseWindowWrapper.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine
class GiftData;
class GiftItem;

// The chain of timed gifts: one row per gift, the current gift's countdown, and its claim once or
// doubled after a rewarded video. Closing it lets the main screen go on with the tutorial.
class GiftWindow : public BaseWindowWrapper<GiftWindow> {
 public:
  // Seconds between refreshes of the countdown.
  static constexpr float kTimeRefreshSeconds = 1.0f;

  std::vector<GiftItem*> giftItemList;
  engine::Button* btnAd = nullptr;
  engine::Image* imgAd = nullptr;
  engine::Button* btnClaim = nullptr;
  engine::Button* btnClose = nullptr;
  engine::Text* txtTime = nullptr;
  engine::Text* txtTittle = nullptr;
  engine::GameObject* goTip = nullptr;
  engine::GameObject* goTime = nullptr;
  // The gift in play; null once every gift of the day was claimed.
  GiftData* currentData = nullptr;
  float timer = 0.0f;

  // Lets templates name the window and its rows.
  static void RegisterComponents();

  void InitCtrl() override;
  void OnPreOpen() override;
  void InitMsg() override;
  void ClearMsg() override;
  void OnClose() override;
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

  void OnGiftStateChange(const Payload& objs);
  void OnAdReadyChange(const Payload& objs);
  void OnCurrentIdChange(int id);

 private:
  void FindControls();
  void CreateItems();
  void BindButtons();
  void TakeCurrentGift();

  MsgSubscriptions subscriptions;
};
