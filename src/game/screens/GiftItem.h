#pragma once

#include "engine/core/Component.h"
#include "game/frame/MsgSubscription.h"
#include "game/rewards/GiftState.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine
class GiftData;

// One gift of the daily chain: its reward and waiting time, whether it is the gift in play
// ("IsCurrent") and whether it was claimed ("Taken").
class GiftItem : public engine::Component {
 public:
  engine::Image* imgIcon = nullptr;
  engine::Text* txtValue = nullptr;
  engine::Text* txtUnit = nullptr;
  engine::Text* txtTime = nullptr;
  engine::GameObject* goCurrent = nullptr;
  engine::GameObject* goTaken = nullptr;
  GiftData* data = nullptr;

  // Shows the gift and follows its state and the chain's current gift for as long as the row
  // lives; a null gift is logged.
  void Init(GiftData* data);
  void OnStateChange(GiftState state);
  void OnCurrentIdChange(int id);

  void OnDestroy() override;

 private:
  void FindControls();

  MsgSubscriptions subscriptions;
};
