#pragma once

#include <functional>
#include <vector>

#include "engine/tween/Tween.h"
#include "game/economy/UpgradeCount.h"
#include "game/frame/BroadcastCallBack.h"
#include "game/frame/MsgSubscription.h"
#include "game/rewards/FreeSpinState.h"
#include "game/windows/BaseWindowWrapper.h"

namespace engine {
class Button;
class GameObject;
class Image;
class ScrollRect;
class Text;
class Transform;
}  // namespace engine
class DayInfo;
class ExerciseDataCompleteItem;
class GiftData;
class GroupUpgradeDataItem;
class PersonData;
class PersonItem;
class RewardData;
class UnlockPersonPanel;

// The main game screen: the shown person's weight and measures, the day goal, the tap button, the
// boost and feature buttons with their countdowns, and the upgrade area at the bottom (exercise
// list, group list, people strip, unlock panel). It also taps by itself while auto-click runs and
// starts most tutorial steps.
class MainWindow : public BaseWindowWrapper<MainWindow> {
 public:
  static constexpr const char* UpgradeCountKey = "UpgradeCountKey";
  static constexpr float kAutoClickInterval = 0.4f;
  static constexpr float kAddEnergyCoolDown = 60.0f;
  static constexpr float kListScrollSeconds = 0.5f;
  static constexpr float kListSlideSeconds = 0.25f;
  static constexpr float kStatisticsSlideSeconds = 0.3f;

  // The purchase mode every exercise plans for; setting it stores it and tells everybody.
  static UpgradeCount AllUpgradeCount();
  static void SetAllUpgradeCount(UpgradeCount value);

  // Controls, found once at creation.
  engine::Text* txtWeight = nullptr;
  engine::Text* txtVitalStatistics = nullptr;
  engine::Transform* rectWeightDes = nullptr;
  engine::Text* txtDay = nullptr;
  engine::Image* imgDayFill = nullptr;
  engine::Button* btnEnergy = nullptr;
  engine::Button* btnAutoClick = nullptr;
  engine::GameObject* goAutoClickTime = nullptr;
  engine::Text* txtAutoClickTime = nullptr;
  engine::Button* btnAddEnergy = nullptr;
  engine::Button* btnDoubleEnergy = nullptr;
  engine::GameObject* goDoubleEnergyTime = nullptr;
  engine::Text* txtDoubleEnergyTime = nullptr;
  engine::Button* btnGift = nullptr;
  engine::GameObject* goGiftTime = nullptr;
  engine::Text* txtGiftTime = nullptr;
  engine::Button* btnSpin = nullptr;
  engine::GameObject* goSpinTime = nullptr;
  engine::Text* txtSpinTime = nullptr;
  engine::Button* btnSetting = nullptr;
  engine::Button* btnDailyReward = nullptr;
  // Red dots on the gift, spin and daily buttons while they have something to claim.
  engine::GameObject* goGiftDot = nullptr;
  engine::GameObject* goSpinDot = nullptr;
  engine::GameObject* goDailyDot = nullptr;
  engine::Button* btnTapCount = nullptr;
  engine::Text* txtTapCount = nullptr;
  engine::Button* btnUpgrade = nullptr;
  engine::GameObject* goUpgradeSelected = nullptr;
  engine::Transform* tranUpgradeRoot = nullptr;
  engine::GameObject* goCommonUpgrade = nullptr;
  engine::ScrollRect* srCommonUpgrade = nullptr;
  engine::Transform* tranCommonContent = nullptr;
  engine::GameObject* goGroupUpgrade = nullptr;
  engine::Transform* tranGroupContent = nullptr;
  engine::Transform* tranPersonContent = nullptr;

  // State.
  int currentShowPersonId = 0;
  // The first person's day as last seen, so a purchase that carries it over day 12 is noticed.
  int firstPersonDay = 0;
  bool isShowGroupUpgrade = false;
  bool isBtnCooling = false;
  std::vector<GroupUpgradeDataItem*> groupUpgradeItemList;
  std::vector<ExerciseDataCompleteItem*> exerciseDataItemList;
  std::vector<PersonItem*> personItemList;
  UnlockPersonPanel* unlockPersonPanel = nullptr;
  RewardData* autoClickRewardData = nullptr;
  float clickTimer = 0.0f;
  GiftData* currentGiftData = nullptr;
  float timer = 0.0f;

  int CurrentShowPersonId() const { return currentShowPersonId; }

  void InitCtrl() override;
  void OnPreOpen() override;
  void OnOpen() override;
  void InitMsg() override;
  void ClearMsg() override;
  void Update() override;

  void OnSelectPerson(PersonData* data);
  void ShowBtnGuide(const DayInfo& info);
  void TryShowGroupUpgradeGuide();
  void RefreshCommonUpgradeScrollView(int personIndex);
  void ChangeUpgradePanel(bool showGroupUpgradePanel, bool useAnim, std::function<void()> onHide = {});
  void RefreshStatistics();
  void RefreshDayInfo(int id);
  void RefreshBtnActive();
  void RefreshTapCountText();
  void RefreshGiftTimeObj();
  void RefreshReadyDots();
  void AddEnergy();
  void PlayEnergyEffect(double gold);

  void OnBtnGift();
  void OnBtnSpin();
  void OnBtnSetting();
  void OnBtnDailyReward();
  void OnBtnAutoClick();
  void OnBtnAddEnergy();
  void OnBtnDoubleEnergy();
  void OnBtnEnergy();
  void OnBtnTapCount();
  void OnBtnUpgrade();

  void OnGoldChange(const Payload& objs);
  void OnExerciseLevelChange(const Payload& objs);
  void OnGiftStateChange(const Payload& objs);
  void OnDayUp(const Payload& objs);
  void GrantSpinOfSkippedDay(int day);
  void OnGuideComplete(const Payload& objs);
  void OnSignStateChange(const Payload& objs);

 private:
  void FindControls();
  void BindButtons();
  void CreateGroupUpgradeList();
  void CreatePersonList();
  void ClearCommonRows();
  // How far the common list can scroll, and how far down it is, in reference pixels.
  float CommonListScrollable() const;
  float CommonListOffset() const;
  void SetCommonListOffset(float offset);
  void ShowLists(bool showGroupUpgradePanel);
  void PlayStatisticsSlide();
  void RefreshSpinTime(FreeSpinState state);
  void RefreshSpinLeftTime(double seconds);
  void RefreshBoostTime(engine::GameObject* timeObj, engine::Text* timeText, float secondsLeft);
  void UpdateAutoClick(float dt);
  void UpdateGiftCountdown(float dt);
  void UpdateReadyDots(float dt);
  PersonData* ShownPerson() const;

  engine::Tween scrollTween;
  engine::Tween panelTween;
  engine::Tween statisticsTween;
  RewardData* doubleEnergyRewardData = nullptr;
  RewardData* spinRewardData = nullptr;
  float readyDotsTimer = 0.0f;
  MsgSubscriptions subscriptions;
};
