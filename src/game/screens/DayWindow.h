#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "game/frame/BroadcastCallBack.h"
#include "game/frame/MsgSubscription.h"
#include "game/windows/BaseWindowWrapper.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace engine
class DayInfo;
class PersonEntity;

// Celebrates a day reached by one person: the new day, the weight before and after, the person's
// figure slimming towards the new shape, and an income reward collected once by closing the window
// or three times by watching a rewarded video.
class DayWindow : public BaseWindowWrapper<DayWindow> {
 public:
  // Seconds of the body blend of the figure.
  static constexpr float AnimTime = 1.0f;
  // Reward multiplier of the ad.
  static constexpr int AdTimes = 3;
  static constexpr const char* LastWeightKey = "LastWeight_Id{0}";
  // Per person, the day whose window is on screen with its reward unpaid; once the reward is paid,
  // that day negated until the window's closing steps (the new day's button guide with the day-12
  // spin, the rating check) have run; 0 when nothing is left to do.
  static constexpr const char* PendingDayKey = "DayRewardPendingKey_Id{0}";
  // The figure is modelled in scene units; in the window one unit is this many interface pixels.
  static constexpr float kPreviewScale = 300.0f;
  // Rendering layers of a figure: drawn by the interface while in the window, by the gym otherwise.
  static constexpr int kUiLayer = 5;
  static constexpr int kDefaultLayer = 0;
  // The blend shows at least this much of the slim shape, so the first day has something to show.
  static constexpr float kMinBlend = 0.3f;

  // Seconds of income the reward of day `day` is worth.
  static int RewardSeconds(int day);

  engine::Button* btnCollect = nullptr;
  engine::Image* imgAd = nullptr;
  engine::Button* btnClose = nullptr;
  engine::Text* txtGet = nullptr;
  engine::Text* txtTittle = nullptr;
  engine::Text* txtAdTimes = nullptr;
  engine::Transform* root = nullptr;
  engine::Text* txtPreWeight = nullptr;
  engine::Text* txtCurWeight = nullptr;
  DayInfo* info = nullptr;
  int time = 0;
  double reward = 0.0;
  engine::Ref<PersonEntity> personEntity;
  engine::Tween t;

  // The progress of the current info's person the last day window showed (0 before the first).
  float LastProgress() const;
  void SetLastProgress(float value);

  // Remembers the day, titles the window and opens it.
  void Open(DayInfo& dayInfo);

  void OnBtnCollect();
  void SuccessAd();
  void OnBtnClose();
  // Pays `times` × the reward seconds of income (once per showing), then closes.
  void Collect(int times);
  void OnAdReadyChange(const Payload& objs);

  void InitCtrl() override;
  void OnPreOpen() override;
  void OnOpen() override;
  void InitMsg() override;
  void ClearMsg() override;
  void OnClose() override;
  // Every way out (the close button, the back button, another screen clearing the pop-ups) takes
  // the plain reward, so a day is never left unpaid.
  void CloseWindow() override;

  void OnDestroy() override;

  // Points the people manager's day-up hook at this window for this run.
  static void ServePersonMgr();
  // What a run that ended with the window up left behind: a day whose reward was never paid opens
  // the window again; a paid day whose window did not finish closing runs its closing steps now.
  // Call once per run, when the main screens are up.
  static void ShowUnclaimed();

 private:
  void RefreshAdSprite(bool ready);
  void ShowPerson();
  void ReturnPerson();
  PersonEntity* TakePerson();
  std::string LastWeightKeyOf(int personId) const;
  static std::string PendingDayKeyOf(int personId);
  // Stores the pending state of `dayInfo`'s person (see PendingDayKey).
  static void SetPendingDay(const DayInfo& dayInfo, int value);
  // The button guide of the new day, the rating check and the weight to show next time.
  void RunClosingSteps(DayInfo& dayInfo);

  // Set once this showing's reward has been paid.
  bool collected = false;
  MsgSubscriptions subscriptions;
};
