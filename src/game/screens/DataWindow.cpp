#include "game/screens/DataWindow.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/economy/CurrencyMgr.h"
#include "game/economy/GroupUpgradesData.h"
#include "game/economy/PersonMgr.h"
#include "game/economy/ToolMgr.h"
#include "game/frame/Send.h"
#include "game/rewards/RewardMgr.h"
#include "game/scene/Util.h"
#include "game/screens/MainScreenLinks.h"

DataWindow::~DataWindow() {
  if (Send::HasInstance()) ClearMsg();
}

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

void DataWindow::InitMsg() {
  Send::RegisterMsg(SendType::GoldChange, BroadcastCallBack::Of<&DataWindow::OnGoldChange>(this));
  Send::RegisterMsg(SendType::ExerciseLevelChange,
                    BroadcastCallBack::Of<&DataWindow::OnExerciseLevelChange>(this));
  Send::RegisterMsg(SendType::GroupsLevelChange,
                    BroadcastCallBack::Of<&DataWindow::OnGroupsLevelChange>(this));
  if (doubleEnergyRewardData) {
    doubleEnergyRewardData->RewardValueChange.Remove(doubleEnergyId);
    doubleEnergyId =
        doubleEnergyRewardData->RewardValueChange.Add([this](float left) { RefreshDoubleEnergy(left); });
  }
}

void DataWindow::ClearMsg() {
  Send::UnregisterMsg(SendType::GoldChange, BroadcastCallBack::Of<&DataWindow::OnGoldChange>(this));
  Send::UnregisterMsg(SendType::ExerciseLevelChange,
                      BroadcastCallBack::Of<&DataWindow::OnExerciseLevelChange>(this));
  Send::UnregisterMsg(SendType::GroupsLevelChange,
                      BroadcastCallBack::Of<&DataWindow::OnGroupsLevelChange>(this));
  if (doubleEnergyRewardData && RewardMgr::HasInstance())
    doubleEnergyRewardData->RewardValueChange.Remove(doubleEnergyId);
  doubleEnergyId = 0;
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
