#pragma once

#include <vector>

#include "engine/tween/Tween.h"
#include "game/frame/BroadcastCallBack.h"
#include "game/frame/MsgSubscription.h"
#include "game/screens/ExerciseDataCompleteItem.h"

namespace engine {
class Button;
class Slider;
class Transform;
class GameObject;
}  // namespace engine
class RequireItem;

// A buyable exercise row: level and bar, what the next purchase adds and costs, the buy button,
// and while the exercise is locked the requirements that open it. Between Open and Close it
// follows the gold and its exercise.
//
// Beyond the price, the button says how many levels a x10 or Max press buys ("+4"), and the row
// says how many levels the person still needs for the next day. A purchase rings; a refused one
// shakes the button and sounds its "no" besides the failure haptic; the level that completes the
// exercise sets off a celebration.
class ExerciseDataNotCompleteItem : public ExerciseDataCompleteItem {
 public:
  static constexpr float kPulseScale = 1.1f;
  static constexpr float kPulseHalfSeconds = 0.2f;

  engine::Button* btnUpgrade = nullptr;
  engine::Text* txtCategory = nullptr;
  engine::Text* txtAdd = nullptr;
  engine::Text* txtLevel = nullptr;
  engine::Slider* sldLevel = nullptr;
  engine::Text* txtCost = nullptr;
  engine::Image* imgBtnBg = nullptr;
  engine::GameObject* goLock = nullptr;
  std::vector<RequireItem*> requireItemList;
  bool hasInit = false;
  engine::Transform* rectIcon = nullptr;
  // The "+N" chip on the buy button ("BtnUpgrade/Count") and its text, shown in x10 and Max modes.
  engine::GameObject* goCount = nullptr;
  engine::Text* txtCount = nullptr;
  // Levels the person still needs for the next day ("TxtDayLeft").
  engine::Text* txtDayLeft = nullptr;
  engine::Sequence seq;

  void Init() override;
  void Open(ExerciseData* exercise) override;
  void InitMsg() override;
  void ClearMsg() override;
  void Close() override;
  void RefreshData() override;

  void OnBtnUpgrade();
  void OnGoldChange(const Payload& objs);
  void OnExerciseLevelChange(int level);

  ~ExerciseDataNotCompleteItem() override;

 private:
  void RefreshUnlocked();
  void RefreshRequirements();
  void RefreshPlanCount();
  void RefreshDayLeft();
  void OnBuyRefused();
  void PlayIconPulse();

  // From Open to Close: the gold balance and the shown exercise.
  MsgSubscriptions subscriptions;
};
