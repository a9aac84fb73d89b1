/*
 * Draws one group upgrade as a row and passes taps on its button to the upgrade. Init finds the
 * controls, binds the upgrade and draws once; from then on each level change redraws the whole row
 * through OnLevelChange. Gold messages touch only the button's background, since gold alters no
 * other part of the row. A finished tutorial step can make the Tap row ask for the next one.
 */
#include "game/screens/GroupUpgradeDataItem.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Haptics.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/assets/ObjectPool.h"
#include "game/audio/SettingsMgr.h"
#include "game/audio/SoundMgr.h"
#include "game/audio/SoundNames.h"
#include "game/economy/GroupUpgradesData.h"
#include "game/economy/ToolMgr.h"
#include "game/frame/SendType.h"
#include "game/scene/ShakeProxy.h"
#include "game/scene/Util.h"
#include "game/screens/MainScreenLinks.h"
#include "game/tables/EnumText.h"
#include "game/tables/GuideId.h"

void GroupUpgradeDataItem::Init(GroupUpgradesData* data) {
  btnUpgrade = Util::GetChildControl<engine::Button>(this, "BtnUpgrade");
  txtTittle = Util::GetChildControl<engine::Text>(this, "Title");
  txtDesc = Util::GetChildControl<engine::Text>(this, "Title/TxtDes");
  imgIcon = Util::GetChildControl<engine::Image>(this, "icn");
  txtAdd = Util::GetChildControl<engine::Text>(this, "TxtAdd");
  txtValue = Util::GetChildControl<engine::Text>(this, "TxtValue");
  txtCost = Util::GetChildControl<engine::Text>(this, "BtnUpgrade/ByEnergy/TxtCost");
  goByEnergy = Util::GetChildControl<engine::GameObject>(this, "BtnUpgrade/ByEnergy");
  goByAd = Util::GetChildControl<engine::GameObject>(this, "BtnUpgrade/ByAd");
  imgUpgradeBtnBg = Util::GetChildControl<engine::Image>(this, "BtnUpgrade");
  if (btnUpgrade) btnUpgrade->onClick.AddListener([this] { OnBtnUpgrade(); });
  // The old subscription goes before the new upgrade is stored, so a row bound again no longer
  // follows the former one. With null data it stays unsubscribed and the texts are left as they
  // were.
  levelChange.Reset();
  upgradeData = data;
  if (upgradeData) levelChange = upgradeData->OnLevelChange.Subscribe([this] { OnLevelChange(); });
  // The subscription reports later changes only, so the first draw is made by hand.
  OnLevelChange();
}

void GroupUpgradeDataItem::OnLevelChange() {
  if (!upgradeData) return;
  Util::SetText(txtTittle, upgradeData->Name());
  Util::SetText(txtDesc, upgradeData->Desc());
  if (imgIcon) imgIcon->sprite = ObjectPool::GetSprite("Upgrade", EnumName(upgradeData->UpgradeType()));
  Util::SetText(txtAdd, ToolMgr::GetCoinString("+", upgradeData->GetValueAdd(), ""));
  Util::SetText(txtCost, ToolMgr::GetCoinString(upgradeData->GetCost()));
  const bool byAd = upgradeData->IsAdLevel();
  if (goByEnergy) goByEnergy->SetActive(!byAd);
  if (goByAd) goByAd->SetActive(byAd);
  RefreshUpgradeBtnBg();
  RefreshValue();
}

// Relies on OnLevelChange having checked upgradeData; there is no null check here.
void GroupUpgradeDataItem::RefreshValue() {
  const double v = upgradeData->GetValue();
  switch (upgradeData->UpgradeType()) {
    case GroupUpgradeType::Tap:
      Util::SetText(txtValue, ToolMgr::GetCoinString(v));
      break;
    case GroupUpgradeType::Offline:
      Util::SetText(txtValue, ToolMgr::ToFixed(v, 0) + " min");
      break;
    case GroupUpgradeType::Bonus:
    case GroupUpgradeType::Stretching:
    case GroupUpgradeType::Aerobic:
    case GroupUpgradeType::Anaerobic:
    case GroupUpgradeType::Shaping:
      // The value is printed without scaling, so it must already be in percent: 12.5 gives
      // "12.5%", and 0.5 gives "0.5%", not "50%".
      Util::SetText(txtValue, ToolMgr::ToFixed(v, 1) + "%");
      break;
    default:
      engine::Log::Error("not add type: " + std::to_string(static_cast<int>(upgradeData->UpgradeType())));
      break;
  }
}

void GroupUpgradeDataItem::RefreshUpgradeBtnBg() {
  if (!upgradeData || !imgUpgradeBtnBg) return;
  imgUpgradeBtnBg->sprite =
      ObjectPool::GetSprite("Common", upgradeData->CanLevelUp() ? "btn_06" : "btn_06_grey");
}

void GroupUpgradeDataItem::InitMsg() {
  subscriptions.Add(SendType::GoldChange, BroadcastCallBack::Of<&GroupUpgradeDataItem::OnGoldChange>(this));
  subscriptions.Add(SendType::GuideComplete,
                    BroadcastCallBack::Of<&GroupUpgradeDataItem::OnGuideComplete>(this));
}

void GroupUpgradeDataItem::ClearMsg() {
  subscriptions.Clear();
}

void GroupUpgradeDataItem::OnGoldChange(const Payload&) {
  RefreshUpgradeBtnBg();
}

void GroupUpgradeDataItem::OnGuideComplete(const Payload& objs) {
  // A message without an id reads as Energy and is therefore ignored.
  if (PayloadAt<GuideId>(objs, 0, GuideId::Energy) != GuideId::UpgradeToGroup) return;
  // The message is not addressed to one row, so the type check leaves the Tap row alone to answer.
  // GuideWindow sends it after clearing its finished step, so the next can start from here.
  if (!upgradeData || upgradeData->UpgradeType() != GroupUpgradeType::Tap) return;
  MainScreenLinks::ShowGuide(GuideId::GroupUpgrade, btnUpgrade);
}

void GroupUpgradeDataItem::OnBtnUpgrade() {
  if (!upgradeData) return;
  // On an ad level the level comes only when the video has been watched; there is nothing to ring yet.
  const bool paidInGold = !upgradeData->IsAdLevel();
  // A level-up can change what IsAdLevel answers, hence the payment kind is read before this call.
  // Success redraws nothing here; that comes through OnLevelChange.
  if (upgradeData->TryLevelUp()) {
    if (paidInGold) SoundMgr::Play(SoundNames::kBuy);
    return;
  }
  SettingsMgr::Instance().PlayVibrate(engine::HapticType::Failure);
  SoundMgr::Play(SoundNames::kFail);
  // The shake component is added on the first refusal and reused on later ones.
  if (btnUpgrade) Util::AddMissingComponent<ShakeProxy>(btnUpgrade->gameObject())->Play();
}
