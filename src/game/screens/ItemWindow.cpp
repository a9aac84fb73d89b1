/*
 * Shows one drawn prize and pays it out once per opening. Open fills the controls from a table
 * record and opens the window; the claim button, the finished video and a close from outside all
 * lead to Claim, which closes the window and pays. The id of the drawn prize stays in local
 * storage until Claim wipes it, so ShowUnclaimed can bring the prize back in a later run.
 */
#include "game/screens/ItemWindow.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/assets/ObjectPool.h"
#include "game/economy/PersonMgr.h"
#include "game/economy/ToolMgr.h"
#include "game/frame/SendType.h"
#include "game/rewards/RewardData.h"
#include "game/rewards/RewardMgr.h"
#include "game/scene/Util.h"
#include "game/screens/SpinWindow.h"
#include "game/services/AdMediator.h"
#include "game/store/LocalDataBuffer.h"
#include "game/store/LocalDataBufferDriver.h"
#include "game/tables/RefLanguage.h"
#include "game/tables/RefSpin.h"
#include "game/windows/WindowMgr.h"

namespace {

std::string SecondsText(int value) {
  // If the number cannot be put into the pattern, the bare pattern is shown instead of an empty
  // label.
  const std::string pattern = RefLanguage::GetValue("x{0} sec");
  return RefLanguage::GetValueParam(pattern.c_str(), {std::to_string(value)}).value_or(pattern);
}

}  // namespace

// ---- creation -----------------------------------------------------------------------------------

void ItemWindow::InitCtrl() {
  FindControls();
  if (btnClaim) btnClaim->onClick.AddListener([this] { OnBtnClaim(); });
  if (btnAd) btnAd->onClick.AddListener([this] { OnBtnAd(); });
}

void ItemWindow::FindControls() {
  btnAd = Util::GetChildControl<engine::Button>(this, "BtnClaimDouble");
  imgAd = Util::GetChildControl<engine::Image>(this, "BtnClaimDouble");
  btnClaim = Util::GetChildControl<engine::Button>(this, "BtnClaim");
  imgIcon = Util::GetChildControl<engine::Image>(this, "icn");
  goEnergy = Util::GetChildControl<engine::GameObject>(this, "ImgEnergy");
  txtValue = Util::GetChildControl<engine::Text>(this, "txtValue");
  txtUnit = Util::GetChildControl<engine::Text>(this, "txtUnit");
  if (!btnAd || !btnClaim || !imgIcon || !goEnergy || !txtValue || !txtUnit) {
    engine::Log::Error(
        "ItemWindow: the template lacks BtnClaimDouble, BtnClaim, icn, ImgEnergy, txtValue or txtUnit");
  }
}

// ---- open and close -----------------------------------------------------------------------------

void ItemWindow::Open(const RefSpin& refSpin) {
  Fill(refSpin);
  // Claim leaves this flag set, so without the reset the next prize would ignore its buttons.
  claimed = false;
  WindowMgr::Instance().OpenWindow<ItemWindow>();
}

void ItemWindow::Fill(const RefSpin& refSpin) {
  // Just the address is kept, and Claim reads the type and value through it later, so a temporary
  // must not be passed in.
  data = &refSpin;
  if (imgIcon) imgIcon->sprite = ObjectPool::GetSprite("Common", refSpin.ImgName);
  const bool energy = refSpin.RewardType == RewardType::AddEnergy;
  if (goEnergy) goEnergy->SetActive(energy);
  if (energy) {
    // The amount is income times seconds, worked out once here: an Ips of 50 and a Value of 60
    // show 3000, with 60 in the unit text.
    Util::SetText(txtValue, ToolMgr::GetCoinString(PersonMgr::Instance().Ips() * refSpin.Value));
    Util::SetText(txtUnit, SecondsText(refSpin.Value));
  } else {
    Util::SetText(txtValue, std::to_string(refSpin.Value));
    Util::SetText(txtUnit, refSpin.Unit);
  }
}

void ItemWindow::OnPreOpen() {
  // The message reports changes, so the state at opening has to be asked for.
  RefreshAdBtn(AdMediator::Instance().IsReadyReward());
}

void ItemWindow::InitMsg() {
  subscriptions.Add(SendType::AdReadyChange, BroadcastCallBack::Of<&ItemWindow::OnAdReadyChange>(this));
}

void ItemWindow::ClearMsg() {
  subscriptions.Clear();
}

void ItemWindow::OnClose() {
  BaseWindow::OnClose();
  WindowMgr::Instance().OpenWindow<SpinWindow>();
}

// A run can end with the window open; its handlers must not outlive it.
void ItemWindow::OnDestroy() {
  ClearMsg();
}

void ItemWindow::CloseWindow() {
  // Claim sets claimed before it asks the manager to close. A close that comes back here after
  // that goes on to the base class instead of claiming again.
  if (hasOpen && !claimed) {
    Claim(1);
    return;
  }
  BaseWindow::CloseWindow();
}

// ---- buttons ------------------------------------------------------------------------------------

void ItemWindow::OnBtnClaim() {
  Claim(1);
}

void ItemWindow::OnBtnAd() {
  if (!hasOpen || claimed || !AdMediator::Instance().IsReadyReward()) return;
  // The video can end after the window is gone. The callback asks the Ref at that moment and does
  // nothing when it gives null.
  const engine::Ref<ItemWindow> self(this);
  AdMediator::Instance().ShowReward(ADType::SpinDoubleGet,
                                    [self] {
                                      if (ItemWindow* window = self.Get()) window->SuccessAd();
                                    },
                                    {});
}

void ItemWindow::SuccessAd() {
  Claim(2);
}

void ItemWindow::Claim(int times) {
  if (!hasOpen || claimed || !data) return;
  claimed = true;
  const RefSpin& prize = *data;
  // Forgotten before the prize is paid and saved after: a save on the way never holds both.
  LocalDataBuffer::SetInt(PendingPrizeKey, kNoPrize);
  WindowMgr::Instance().CloseWindow<ItemWindow>();
  // A prize of 5 claimed through the video pays 2 * 5 = 10. A type without reward data pays
  // nothing, yet the save is still written.
  if (RewardData* reward = RewardMgr::Instance().GetRewardData(prize.RewardType))
    reward->AddReward(times * prize.Value);
  LocalDataBufferDriver::SaveNow();
}

void ItemWindow::StorePendingPrize(int prizeId) {
  LocalDataBuffer::SetInt(PendingPrizeKey, prizeId);
  LocalDataBufferDriver::SaveNow();
}

void ItemWindow::ShowUnclaimed() {
  const int prizeId = LocalDataBuffer::GetInt(PendingPrizeKey, kNoPrize);
  if (prizeId == kNoPrize) return;
  const RefSpin* prize = RefSpin::GetRef(prizeId);
  // A null window stands for either failure here: no table record for the id, or no window
  // instance.
  ItemWindow* window = prize ? Instance() : nullptr;
  if (!window) {
    engine::Log::Error("ItemWindow: the unclaimed prize " + std::to_string(prizeId) +
                       " cannot be shown; the spin is given back");
    LocalDataBuffer::SetInt(PendingPrizeKey, kNoPrize);
    if (RewardData* spins = RewardMgr::Instance().GetRewardData(RewardType::Spin)) spins->AddReward(1);
    LocalDataBufferDriver::SaveNow();
    return;
  }
  engine::Log::Info("ItemWindow: prize " + std::to_string(prizeId) + " was left unclaimed; showing it again");
  // The stored id is left alone, so the prize comes back once more if this run also ends before
  // the claim.
  window->Open(*prize);
}

void ItemWindow::RefreshAdBtn(bool isReady) {
  if (imgAd) imgAd->sprite = ObjectPool::GetSprite("Common", isReady ? "btn_02" : "btn_02_grey");
}

void ItemWindow::OnAdReadyChange(const Payload& objs) {
  RefreshAdBtn(PayloadAt<bool>(objs, 0, false));
}
