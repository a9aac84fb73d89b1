#include "game/screens/ExerciseDataNotCompleteItem.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Haptics.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/assets/ObjectPool.h"
#include "game/audio/SettingsMgr.h"
#include "game/economy/ExerciseData.h"
#include "game/economy/GameConst.h"
#include "game/economy/PersonData.h"
#include "game/economy/PersonMgr.h"
#include "game/economy/ToolMgr.h"
#include "game/frame/Send.h"
#include "game/scene/Util.h"
#include "game/screens/MainScreenLinks.h"
#include "game/screens/RequireItem.h"
#include "game/tables/EnumText.h"

namespace {
BroadcastCallBack GoldHandler(ExerciseDataNotCompleteItem* item) {
  return BroadcastCallBack::Of<&ExerciseDataNotCompleteItem::OnGoldChange>(item);
}
}  // namespace

ExerciseDataNotCompleteItem::~ExerciseDataNotCompleteItem() {
  seq.Kill();
  if (Send::HasInstance()) Send::UnregisterMsg(SendType::GoldChange, GoldHandler(this));
  // The exercises belong to PersonMgr; when it went first there is nothing left to detach from.
  if (PersonMgr::HasInstance()) Unsubscribe();
}

void ExerciseDataNotCompleteItem::Init() {
  ExerciseDataCompleteItem::Init();
  if (hasInit) return;
  hasInit = true;
  btnUpgrade = Util::GetChildControl<engine::Button>(this, "BtnUpgrade");
  txtCategory = Util::GetChildControl<engine::Text>(this, "CategoryBg/TxtCategory");
  txtAdd = Util::GetChildControl<engine::Text>(this, "Image/TxtAdd");
  txtLevel = Util::GetChildControl<engine::Text>(this, "TxtLevel");
  sldLevel = Util::GetChildControl<engine::Slider>(this, "Slider");
  txtCost = Util::GetChildControl<engine::Text>(this, "BtnUpgrade/TxtCost");
  imgBtnBg = Util::GetChildControl<engine::Image>(this, "BtnUpgrade");
  goLock = Util::GetChildControl<engine::GameObject>(this, "Locked");
  if (engine::GameObject* icon = Util::GetChildControl<engine::GameObject>(this, "icn")) {
    rectIcon = icon->transform();
  }
  if (btnUpgrade) btnUpgrade->onClick.AddListener([this] { OnBtnUpgrade(); });
  if (engine::GameObject* require = Util::GetChildControl<engine::GameObject>(this, "Locked/Require")) {
    engine::Transform* parent = require->transform();
    for (int i = 0; i < parent->childCount(); ++i) {
      RequireItem* item = Util::AddMissingComponent<RequireItem>(parent->GetChild(i)->gameObject());
      item->Init();
      requireItemList.push_back(item);
    }
  }
}

void ExerciseDataNotCompleteItem::Open(ExerciseData* exercise) {
  Send::RegisterMsg(SendType::GoldChange, GoldHandler(this));
  Unsubscribe();
  data = exercise;
  RefreshData();
  if (!data) return;
  levelChangeId = data->OnExerciseLevelChange.Add([this](int level) { OnExerciseLevelChange(level); });
  unlockId = data->OnExerciseUnlock.Add([this] { RefreshData(); });
  upgradeInfoId = data->OnUpgradeInfoChange.Add([this] { RefreshData(); });
  unlockInfoId = data->OnUnlockInfoChange.Add([this] { RefreshData(); });
}

void ExerciseDataNotCompleteItem::InitMsg() {}

void ExerciseDataNotCompleteItem::ClearMsg() {}

void ExerciseDataNotCompleteItem::Close() {
  Send::UnregisterMsg(SendType::GoldChange, GoldHandler(this));
  Unsubscribe();
  seq.Kill();
  if (rectIcon) rectIcon->localScale = {1.0f, 1.0f, 1.0f};
  data = nullptr;
}

void ExerciseDataNotCompleteItem::Unsubscribe() {
  if (!data) return;
  data->OnExerciseLevelChange.Remove(levelChangeId);
  data->OnExerciseUnlock.Remove(unlockId);
  data->OnUpgradeInfoChange.Remove(upgradeInfoId);
  data->OnUnlockInfoChange.Remove(unlockInfoId);
  levelChangeId = unlockId = upgradeInfoId = unlockInfoId = 0;
}

void ExerciseDataNotCompleteItem::RefreshData() {
  ExerciseDataCompleteItem::RefreshData();
  if (!data) return;
  const bool locked = !data->IsUnlock();
  if (goLock) goLock->SetActive(locked);
  if (locked) {
    RefreshRequirements();
  } else {
    RefreshUnlocked();
  }
}

void ExerciseDataNotCompleteItem::RefreshUnlocked() {
  const RefExerciseData& record = data->Data();
  Util::SetText(txtCategory, EnumName(record.UpgradeType));
  Util::SetText(txtAdd, ToolMgr::GetCoinString("+", data->GetIpsAdd(), "/sec"));
  Util::SetText(txtLevel, std::to_string(data->CurrentLevel()) + "/" + std::to_string(record.LevelCap));
  if (sldLevel) {
    const float share =
        record.LevelCap > 0 ? static_cast<float>(data->CurrentLevel()) / record.LevelCap : 1.0f;
    sldLevel->SetValue(share);
  }
  const UpgradeInfo& info = data->CurrentUpgradeInfo;
  Util::SetText(txtCost, ToolMgr::GetCoinString(info.Cost));
  if (imgBtnBg)
    imgBtnBg->sprite = ObjectPool::GetSprite("Common", info.CanUpgrade ? "btn_02" : "btn_02_grey");
  if (txtCost) Util::SetRGB(txtCost, info.CanUpgrade ? GameConst::LightTextColor : GameConst::GrayTextColor);
}

void ExerciseDataNotCompleteItem::RefreshRequirements() {
  const RefExerciseData& record = data->Data();
  const std::size_t reachCount = data->UnlockConditionReach.size();
  for (std::size_t i = 0; i < requireItemList.size(); ++i) {
    RequireItem* item = requireItemList[i];
    const bool shown = i < reachCount && i < record.RequireItems.size() && i < record.RequireLevels.size();
    item->gameObject()->SetActive(shown);
    if (!shown) continue;
    std::string name = EnumName(record.RequireItems[i]);
    if (data->PersonData()) {
      if (ExerciseData* required = data->PersonData()->GetExerciseData(record.RequireItems[i])) {
        name = required->Data().UpgradeName;
      }
    }
    item->SetData(name, record.RequireLevels[i], data->UnlockConditionReach[i]);
  }
}

void ExerciseDataNotCompleteItem::OnExerciseLevelChange(int) {
  RefreshData();
  PlayIconPulse();
}

void ExerciseDataNotCompleteItem::PlayIconPulse() {
  if (!rectIcon) return;
  seq.Kill();
  seq = engine::Tweens::Sequence();
  seq.Append(engine::Tweens::Scale(rectIcon, kPulseScale, kPulseHalfSeconds))
      .Append(engine::Tweens::Scale(rectIcon, 1.0f, kPulseHalfSeconds))
      .SetTarget(this);
}

void ExerciseDataNotCompleteItem::OnGoldChange(const Payload&) {
  if (!data) return;
  if (data->ExercisesType() == ExercisesType::WarmUp && data->CurrentLevel() == 0) {
    MainScreenLinks::ShowGuide(GuideId::WarmUp, btnUpgrade);
  }
}

void ExerciseDataNotCompleteItem::OnBtnUpgrade() {
  if (!data) return;
  if (!data->TryLevelUp()) SettingsMgr::Instance().PlayVibrate(engine::HapticType::Failure);
}
