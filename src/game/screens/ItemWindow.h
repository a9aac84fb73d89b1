#pragma once

#include "game/frame/BroadcastCallBack.h"
#include "game/frame/MsgSubscription.h"
#include "game/windows/BaseWindowWrapper.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine
class RefSpin;

// The prize the wheel stopped on: its icon and amount (for an energy prize, the gold it pays now),
// claimed once, or twice after a rewarded video. Leaving it always goes back to the wheel.
class ItemWindow : public BaseWindowWrapper<ItemWindow> {
 public:
  engine::Button* btnAd = nullptr;
  engine::Image* imgAd = nullptr;
  engine::Button* btnClaim = nullptr;
  engine::Image* imgIcon = nullptr;
  engine::GameObject* goEnergy = nullptr;
  engine::Text* txtValue = nullptr;
  engine::Text* txtUnit = nullptr;
  // The prize shown; a table record, alive for the whole run.
  const RefSpin* data = nullptr;

  // The id of the prize a turn of the wheel has drawn and nobody has claimed yet (-1: none). It is
  // stored when the turn starts, since that is when the spin is spent.
  static constexpr const char* PendingPrizeKey = "SpinPrizePendingKey";
  static constexpr int kNoPrize = -1;
  // Stores `prizeId` as drawn and unclaimed, and writes the save at once.
  static void StorePendingPrize(int prizeId);
  // A prize a run that ended before it was claimed left behind opens the window again; a stored
  // prize the table does not have gives the spin back. Call once per run, when the main screens
  // are up.
  static void ShowUnclaimed();

  // Shows `refSpin` and opens the window.
  void Open(const RefSpin& refSpin);

  void InitCtrl() override;
  void OnPreOpen() override;
  void InitMsg() override;
  void ClearMsg() override;
  void OnClose() override;
  void OnDestroy() override;
  // Closing the prize from outside (the back button, a tutorial step clearing the screen) claims it
  // once rather than throwing away the spin it cost.
  void CloseWindow() override;

  void OnBtnClaim();
  void OnBtnAd();
  // The rewarded video for the double claim was watched to the end.
  void SuccessAd();
  void RefreshAdBtn(bool isReady);
  void OnAdReadyChange(const Payload& objs);

 private:
  void FindControls();
  void Fill(const RefSpin& refSpin);
  // Closes the window and pays the prize `times` over; once per opening.
  void Claim(int times);

  bool claimed = false;
  MsgSubscriptions subscriptions;
};
