#pragma once

#include <string>

#include "engine/core/Object.h"
#include "game/economy/OfflineEarnings.h"
#include "game/frame/BroadcastCallBack.h"
#include "game/frame/MsgSubscription.h"
#include "game/frame/Timer.h"
#include "game/windows/BaseWindowWrapper.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

// Pays the player for the time the game was away. Coming back with an amount due closes the
// ordinary pop-ups and shows it: closing the window takes it once, watching a rewarded video takes
// it three times; either way the collect notice follows.
class OfflineWindow : public BaseWindowWrapper<OfflineWindow> {
 public:
  engine::Ref<engine::Button> btnCollect;
  engine::Ref<engine::Image> imgAd;
  engine::Ref<engine::Button> btnClose;
  engine::Ref<engine::Text> txtGet;
  // "3 h 12 min away — 60 min counted": how long the player was gone and how much of it pays.
  engine::Ref<engine::Text> txtAway;
  // Gold on offer, until it is collected.
  double offlineReward = 0.0;

  // The line under the amount for `awaySeconds` away of which `countedSeconds` count.
  static std::string AwayText(double awaySeconds, double countedSeconds);

  // Hands every offer of this run to the window. Call once per run, before the game opens.
  static void ServeOfflineOffer();

  // The return's check: works out the amount for the time away and offers it when one is due.
  // False when nothing is due.
  bool TryOpen();
  // Offers `reward` for the last absence: closes the ordinary pop-ups (an offer on screen is taken
  // once on the way), then opens at once when a rewarded video is ready, else once the open delay
  // has passed. An offer not on screen yet (still in its delay, or left by a run that ended before
  // it was collected) is not lost: `reward` is added to it. The offer is stored until collected.
  // A `reward` of 0 only brings back a stored offer.
  void Offer(double reward);
  // True from an offer until it is paid (or replaced): the window is open or about to open.
  bool HasOffer() const { return hasOffer_; }
  // True while the window waits for the delay before it opens.
  bool IsOpenPending() const { return openTimer_ != nullptr; }

  void OnBtnCollect();
  void SuccessAd();
  void OnBtnClose();
  // Pays the amount on offer `times` over, then shows the collect notice.
  void Collect(int times);

  // Every way the player dismisses the window (the back button, a group close) takes the amount
  // once, as the close button does, so an offer that was shown is never lost.
  void CloseWindow() override;

  void InitCtrl() override;
  void OnPreOpen() override;
  void InitMsg() override;
  void ClearMsg() override;
  void OnAdReadyChange(const Payload& objs);

  ~OfflineWindow() override;

 private:
  void ScheduleOpen();
  void CancelPendingOpen();
  void CloseWithoutPaying();
  void RefreshAdButton(bool adReady);
  // What the new offer pays: the offer not on screen yet, if any, plus `reward`.
  OfflineEarnings::StoredOffer OfferWith(double reward) const;

  TimerPtr openTimer_;
  OfflineEarnings::StoredOffer offer_;
  bool hasOffer_ = false;
  MsgSubscriptions subscriptions;
};
