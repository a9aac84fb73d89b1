#include "game/screens/DataWindow.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/economy/CurrencyMgr.h"
#include "game/economy/GroupUpgradesData.h"
#include "game/economy/PersonMgr.h"
#include "game/economy/ToolMgr.h"
#include "game/frame/SendType.h"
#include "game/rewards/RewardMgr.h"
#include "game/scene/Util.h"
#include "game/screens/MainScreenLinks.h"

void DataWindow::InitCtrl() {
  txtIdle = Util::GetChildControl<engine::Text>(this, "top/Gold/TxtIdle");
  txtGold = Util::GetChildControl<engine::Text>(this, "top/Gold/TxtGold");
  goDoubleEnergy = Util::GetChildControl<engine::GameObject>(this, "top/DoubleEnergy");
  doubleEnergyRewardData = RewardMgr::Instance().GetRewardData(RewardType::DoubleEnergy);
}

void DataWindow::OnPreOpen() {
  RefreshIps();
  RefreshGold(CurrencyMgr::Instance().Gold());
  if (goDoubleEnergy)
    goDoubleEnergy->SetActive(doubleEnergyRewardData && doubleEnergyRewardData->RewardValue() > 0.0f);
}

// A second InitMsg replaces what the first registered, so no callback is ever attached twice.
void DataWindow::InitMsg() {
  subscriptions.Clear();
  subscriptions.Add(SendType::GoldChange, BroadcastCallBack::Of<&DataWindow::OnGoldChange>(this));
  subscriptions.Add(SendType::ExerciseLevelChange,
                    BroadcastCallBack::Of<&DataWindow::OnExerciseLevelChange>(this));
  subscriptions.Add(SendType::GroupsLevelChange,
                    BroadcastCallBack::Of<&DataWindow::OnGroupsLevelChange>(this));
  if (doubleEnergyRewardData) {
    subscriptions.Add(doubleEnergyRewardData->RewardValueChange.Subscribe(
        [this](float left) { RefreshDoubleEnergy(left); }));
  }
}

void DataWindow::ClearMsg() {
  subscriptions.Clear();
}

void DataWindow::RefreshIps() {
  Util::SetText(txtIdle, ToolMgr::GetCoinString("", PersonMgr::Instance().Ips(), "/sec"));
}

void DataWindow::RefreshGold(double gold) {
  MainScreenLinks::CountTo(txtGold, gold);
}

void DataWindow::RefreshDoubleEnergy(float timeLeft) {
  if (!goDoubleEnergy) return;
  const bool shown = timeLeft > 0.0f;
  if (goDoubleEnergy->activeSelf() != shown) goDoubleEnergy->SetActive(shown);
}

void DataWindow::OnGoldChange(const Payload&) {
  RefreshGold(CurrencyMgr::Instance().Gold());
}

void DataWindow::OnExerciseLevelChange(const Payload&) {
  RefreshIps();
}

void DataWindow::OnGroupsLevelChange(const Payload& objs) {
  GroupUpgradesData* upgrade = PayloadAt<GroupUpgradesData*>(objs, 0, nullptr);
  if (upgrade && upgrade->IsUseForExercise()) RefreshIps();
}
