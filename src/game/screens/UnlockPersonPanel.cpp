/*
 * Offers a locked person for sale and carries out the purchase. Init must find the controls first;
 * SetData then remembers the person, and that one pointer decides what the later calls show.
 * Between InitMsg and ClearMsg, gold changes restyle the button. Visibility is worked out from the
 * person's own lock state rather than kept as a separate flag.
 */
#include "game/screens/UnlockPersonPanel.h"

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/platform/Haptics.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/assets/ObjectPool.h"
#include "game/audio/SettingsMgr.h"
#include "game/audio/SoundMgr.h"
#include "game/audio/SoundNames.h"
#include "game/economy/PersonData.h"
#include "game/economy/ToolMgr.h"
#include "game/frame/SendType.h"
#include "game/scene/CelebrationEffect.h"
#include "game/scene/ShakeProxy.h"
#include "game/scene/Util.h"
#include "game/tables/RefLanguage.h"

void UnlockPersonPanel::Init() {
  txtUnlockName = Util::GetChildControl<engine::Text>(this, "Bottom/Upgrade/Unlock/TxtName");
  btnUnlockPerson = Util::GetChildControl<engine::Button>(this, "Bottom/Upgrade/Unlock/btn_unlock");
  // Same path as the button: both are components of one object, so a new sprite on the image
  // restyles the button.
  imgBtn = Util::GetChildControl<engine::Image>(this, "Bottom/Upgrade/Unlock/btn_unlock");
  txtUnlockPersonCost = Util::GetChildControl<engine::Text>(this, "Bottom/Upgrade/Unlock/btn_unlock/Text");
  goUnlockPanel = Util::GetChildControl<engine::GameObject>(this, "Bottom/Upgrade/Unlock");
  goUnlockPerson = Util::GetChildControl<engine::GameObject>(this, "Bottom/LockPerson");
  if (btnUnlockPerson) btnUnlockPerson->onClick.AddListener([this] { OnBtnUnlock(); });
}

void UnlockPersonPanel::SetData(PersonData* person) {
  data = person;
  // Null is remembered too: the labels and visibility stay as they were, and Reset, OnGoldChange
  // and OnBtnUnlock do nothing until a person is set.
  if (!data) return;
  const std::string name = RefLanguage::GetValue(data->Data().PersonName);
  // If filling the pattern gives no value, the label falls back to the bare name.
  Util::SetText(
      txtUnlockName,
      RefLanguage::GetValueParam(RefLanguage::GetValue("Unlock {0}").c_str(), {name}).value_or(name));
  Util::SetText(txtUnlockPersonCost, ToolMgr::GetCoinString(data->Data().Price));
  SetActive(!data->IsUnlock());
}

void UnlockPersonPanel::SetActive(bool isActive) {
  if (goUnlockPanel) goUnlockPanel->SetActive(isActive);
  if (goUnlockPerson) goUnlockPerson->SetActive(isActive);
}

void UnlockPersonPanel::Reset() {
  if (data) SetActive(!data->IsUnlock());
}

void UnlockPersonPanel::InitMsg() {
  subscriptions.Add(SendType::GoldChange, BroadcastCallBack::Of<&UnlockPersonPanel::OnGoldChange>(this));
}

void UnlockPersonPanel::ClearMsg() {
  subscriptions.Clear();
}

void UnlockPersonPanel::OnGoldChange(const Payload&) {
  if (!data || data->IsUnlock() || !imgBtn) return;
  // Grey is only a look: the button still takes clicks, and one that cannot pay ends in the
  // failure branch of OnBtnUnlock.
  imgBtn->sprite = ObjectPool::GetSprite("Common", data->CanUnlock() ? "btn_02" : "btn_02_grey");
}

void UnlockPersonPanel::OnBtnUnlock() {
  if (!data) return;
  // Taken before the panel hides itself, while the button is still on the screen.
  const engine::Vec2 from =
      CelebrationEffect::BurstPoint(btnUnlockPerson ? btnUnlockPerson->gameObject() : nullptr);
  if (data->TryUnlock()) {
    CelebrationEffect::PlayAt(from);
  } else {
    SettingsMgr::Instance().PlayVibrate(engine::HapticType::Failure);
    SoundMgr::Play(SoundNames::kFail);
    if (btnUnlockPerson) Util::AddMissingComponent<ShakeProxy>(btnUnlockPerson->gameObject())->Play();
  }
  // Runs after both outcomes: a successful unlock hides panel and cover, a failed one leaves them
  // up for another try.
  SetActive(!data->IsUnlock());
}
