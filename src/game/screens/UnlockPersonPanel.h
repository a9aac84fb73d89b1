#pragma once

#include "engine/core/Component.h"
#include "game/frame/BroadcastCallBack.h"
#include "game/frame/MsgSubscription.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine
class PersonData;

// The offer to buy the person the main window shows while that person is locked, with a cover
// over the locked figure. Lives on the main window object; its controls are found from there.
class UnlockPersonPanel : public engine::Component {
 public:
  engine::Text* txtUnlockName = nullptr;
  engine::Button* btnUnlockPerson = nullptr;
  engine::Image* imgBtn = nullptr;
  engine::Text* txtUnlockPersonCost = nullptr;
  engine::GameObject* goUnlockPanel = nullptr;
  engine::GameObject* goUnlockPerson = nullptr;
  PersonData* data = nullptr;

  void Init();
  void SetData(PersonData* person);
  // The panel and the cover together.
  void SetActive(bool isActive);
  // Shown again only if the remembered person is still locked.
  void Reset();
  void InitMsg();
  void ClearMsg();
  void OnBtnUnlock();
  void OnGoldChange(const Payload& objs);

 private:
  MsgSubscriptions subscriptions;
};
