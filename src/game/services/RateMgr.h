#pragma once

#include <cstdint>
#include <functional>

#include "game/frame/BroadcastCallBack.h"
#include "game/frame/MsgSubscription.h"
#include "game/frame/SingletonMonoBehavior.h"

// Decides when to ask the player for a rating: at most three times, at growing day milestones of the
// first person, and never again once the player said yes. A yes goes to the store's rating page.
class RateMgr : public SingletonMonoBehavior<RateMgr> {
 public:
  static constexpr const char* FIRST_TIME_KEY = "FirstTimeKey";
  static constexpr const char* LAST_RATE_TIME_KEY = "LastRateTimeKey";
  static constexpr const char* RATE_COUNT_KEY = "RateCountKey";
  static constexpr const char* HAS_RATING_KEY = "HasRating";

  void Init();
  void InitRate();
  void InitMsg();
  void ClearMsg();
  void OnDestroy() override;
  void OnOpenGame(const Payload& objs);

  // The milestone check, with the first person's current day.
  void ShowRate(int day);
  // What the day window calls when it closes: only the first person's days count.
  void OnDayWindowClosed(int personId, int day);
  // Opens the prompt now, or as soon as nothing on screen forbids it (see isPromptBlocked).
  void OpenWindow();
  // True while a prompt waits for the screen to be free.
  bool IsPromptWaiting() const { return promptWaiting; }
  void Update() override;

  // Whether the prompt must wait now: a tutorial step is on screen, and a prompt under its mask
  // could not be answered. The screens install it; unset, nothing blocks.
  std::function<bool()> isPromptBlocked;
  // Puts the rating window on screen. The screens install it (RateWindow::ServeRateMgr); unset,
  // the prompt is only logged.
  std::function<void()> openRateWindow;
  // The rating window's "BtnYes".
  void Rate();

  bool TimeLimt(int hours) const;
  bool IsTimeToOpen() const;
  bool IsLeaveTimeReach() const;
  void OpenRateWindow();

  std::int64_t FirstTime() const { return firstTime; }
  void SetFirstTime(std::int64_t value);
  std::int64_t LastOpenRateWindowTime() const { return lastOpenRateWindowTime; }
  void SetLastOpenRateWindowTime(std::int64_t value);
  int RateCount() const { return rateCount; }
  void SetRateCount(int value);
  bool HasRated() const { return hasRated; }
  void SetHasRated(bool value);
  std::int64_t OpenGameTime() const { return openGameTime; }

 private:
  void OpenRateWindowThroughWindowMgr();
  bool IsPromptBlocked() const { return isPromptBlocked && isPromptBlocked(); }
  // The platform's store review: opens the configured store page.
  void ShowStoreRating();
  static std::int64_t Now();

  std::int64_t firstTime = 0;
  std::int64_t lastOpenRateWindowTime = 0;
  int rateCount = 0;
  bool hasRated = false;
  std::int64_t openGameTime = 0;
  bool promptWaiting = false;
  MsgSubscriptions subscriptions;
};
