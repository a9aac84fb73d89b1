#pragma once

#include "engine/core/Component.h"
#include "game/frame/MsgSubscription.h"
#include "game/rewards/SignState.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine
class SignData;

// One day of the sign-in calendar: its reward, its day number, and whether it is today's claim
// ("Next") or already claimed ("Taken").
class DailyItem : public engine::Component {
 public:
  engine::Image* imgIcon = nullptr;
  engine::Text* txtValue = nullptr;
  engine::Text* txtUnit = nullptr;
  engine::Text* txtDay = nullptr;
  engine::GameObject* goCurrent = nullptr;
  engine::GameObject* goTaken = nullptr;
  SignData* data = nullptr;

  // Shows the day and follows its state for as long as the row lives; a null day is logged.
  void Init(SignData* data);
  void OnSignStateChange(SignState state);

  void OnDestroy() override;

 private:
  void FindControls();

  MsgSubscriptions subscriptions;
};
