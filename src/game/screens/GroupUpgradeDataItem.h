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
class GroupUpgradesData;

// A row of the group list, made once with the main window and bound to its upgrade for the whole
// run. Its redraw follows the upgrade's level always; its messages only while the main window is
// open (InitMsg / ClearMsg come from the window).
class GroupUpgradeDataItem : public engine::Component {
 public:
  engine::Button* btnUpgrade = nullptr;
  engine::Text* txtTittle = nullptr;
  engine::Text* txtDesc = nullptr;
  engine::Image* imgIcon = nullptr;
  engine::Text* txtAdd = nullptr;
  engine::Text* txtValue = nullptr;
  engine::Text* txtCost = nullptr;
  engine::GameObject* goByEnergy = nullptr;
  engine::GameObject* goByAd = nullptr;
  GroupUpgradesData* upgradeData = nullptr;
  engine::Image* imgUpgradeBtnBg = nullptr;

  void Init(GroupUpgradesData* data);
  void OnLevelChange();
  void RefreshUpgradeBtnBg();
  void InitMsg();
  void ClearMsg();
  void OnBtnUpgrade();

  void OnGoldChange(const Payload& objs);
  void OnGuideComplete(const Payload& objs);

 private:
  void RefreshValue();

  // The bound upgrade, from Init on.
  MsgSubscription levelChange;
  // The messages, from InitMsg to ClearMsg.
  MsgSubscriptions subscriptions;
};
