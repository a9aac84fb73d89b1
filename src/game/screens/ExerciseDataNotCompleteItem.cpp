/*
 * Runs the row of an exercise that can still be upgraded or is locked. Open binds an exercise and
 * subscribes to its events and to gold changes; nearly all of these lead back to RefreshData,
 * which shows either the requirements or the price and progress. A press asks the exercise to
 * level up, and the row then updates through the level event, not from the button code. Close must
 * undo the binding before the row is used for something else.
 */
#include "game/screens/ExerciseDataNotCompleteItem.h"

#include <string>
#include <vector>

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
#include "game/audio/SoundMgr.h"
#include "game/audio/SoundNames.h"
#include "game/economy/DayInfo.h"
#include "game/economy/ExerciseData.h"
#include "game/economy/GameConst.h"
#include "game/economy/PersonData.h"
#include "game/economy/PersonMgr.h"
#include "game/economy/ToolMgr.h"
#include "game/frame/SendType.h"
#include "game/scene/CelebrationEffect.h"
#include "game/scene/ShakeProxy.h"
#include "game/scene/Util.h"
#include "game/screens/MainScreenLinks.h"
#include "game/screens/RequireItem.h"
#include "game/tables/EnumText.h"
#include "game/tables/RefLanguage.h"

namespace {
// Falls back to the unfilled pattern when the arguments cannot be put in.
std::string Localised(const char* key, const std::vector<std::string>& args) {
  const std::string pattern = RefLanguage::GetValue(key);
  return RefLanguage::GetValueParam(pattern.c_str(), args).value_or(pattern);
}

}  // namespace

ExerciseDataNotCompleteItem::~ExerciseDataNotCompleteItem() {
  // The pulse works on this row's icon, so it must not run on after the row is gone.
  seq.Kill();
}

void ExerciseDataNotCompleteItem::Init() {
  ExerciseDataCompleteItem::Init();
  // Needs a flag of its own: the base call above has already set isInit, so testing that one would
  // skip everything below.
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
  goCount = Util::GetChildControl<engine::GameObject>(this, "BtnUpgrade/Count");
  txtCount = Util::GetChildControl<engine::Text>(this, "BtnUpgrade/Count/TxtCount");
  txtDayLeft = Util::GetChildControl<engine::Text>(this, "TxtDayLeft");
  if (btnUpgrade) btnUpgrade->onClick.AddListener([this] { OnBtnUpgrade(); });
  if (engine::GameObject* require = Util::GetChildControl<engine::GameObject>(this, "Locked/Require")) {
    engine::Transform* parent = require->transform();
    // Each child of the template's Require object becomes one slot, so the number of children
    // limits how many conditions can be shown.
    for (int i = 0; i < parent->childCount(); ++i) {
      RequireItem* item = Util::AddMissingComponent<RequireItem>(parent->GetChild(i)->gameObject());
      item->Init();
      requireItemList.push_back(item);
    }
  }
}

// A second Open replaces what the first registered, so no callback is ever attached twice.
void ExerciseDataNotCompleteItem::Open(ExerciseData* exercise) {
  subscriptions.Clear();
  // Added before the exercise is known; OnGoldChange checks for a row without data.
  subscriptions.Add(SendType::GoldChange,
                    BroadcastCallBack::Of<&ExerciseDataNotCompleteItem::OnGoldChange>(this));
  data = exercise;
  RefreshData();
  if (!data) return;
  subscriptions.Add(
      data->OnExerciseLevelChange.Subscribe([this](int level) { OnExerciseLevelChange(level); }));
  subscriptions.Add(data->OnExerciseUnlock.Subscribe([this] { RefreshData(); }));
  subscriptions.Add(data->OnUpgradeInfoChange.Subscribe([this] { RefreshData(); }));
  subscriptions.Add(data->OnUnlockInfoChange.Subscribe([this] { RefreshData(); }));
}

// Left empty because the subscriptions depend on the bound exercise: Open makes them and Close
// clears them.
void ExerciseDataNotCompleteItem::InitMsg() {}

void ExerciseDataNotCompleteItem::ClearMsg() {}

void ExerciseDataNotCompleteItem::Close() {
  subscriptions.Clear();
  seq.Kill();
  // A pulse stopped halfway leaves the icon enlarged, and the next exercise shown in this row
  // would inherit that.
  if (rectIcon) rectIcon->localScale = {1.0f, 1.0f, 1.0f};
  data = nullptr;
}

void ExerciseDataNotCompleteItem::RefreshData() {
  ExerciseDataCompleteItem::RefreshData();
  if (!data) return;
  const bool locked = !data->IsUnlock();
  if (goLock) goLock->SetActive(locked);
  // A locked row leaves the price, level and day texts as they were, and Locked is shown with the
  // requirements filled in.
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
    // Level 5 of 20 fills a quarter of the bar; the cast prevents integer division from giving 0.
    // A cap of zero or less counts as full, which also avoids dividing by it.
    const float share =
        record.LevelCap > 0 ? static_cast<float>(data->CurrentLevel()) / record.LevelCap : 1.0f;
    sldLevel->SetValue(share);
  }
  const UpgradeInfo& info = data->CurrentUpgradeInfo;
  Util::SetText(txtCost, ToolMgr::GetCoinString(info.Cost));
  if (imgBtnBg)
    imgBtnBg->sprite = ObjectPool::GetSprite("Common", info.CanUpgrade ? "btn_02" : "btn_02_grey");
  if (txtCost) Util::SetRGB(txtCost, info.CanUpgrade ? GameConst::LightTextColor : GameConst::GrayTextColor);
  RefreshPlanCount();
  RefreshDayLeft();
}

void ExerciseDataNotCompleteItem::RefreshPlanCount() {
  if (!goCount) return;
  const UpgradeInfo& info = data->CurrentUpgradeInfo;
  // The mode comes from a hook that may be unset; the count is then hidden. With a plan of ten
  // levels the badge reads "+10".
  const auto& mode = PersonMgr::Instance().seams.allUpgradeCount;
  // One level is what a plain press always buys; only the x10 and Max plans need saying.
  const bool counted = mode && mode() != UpgradeCount::One && !data->IsMaxLevel() && info.AddLevel > 0;
  goCount->SetActive(counted);
  if (counted) Util::SetText(txtCount, "+" + std::to_string(info.AddLevel));
}

void ExerciseDataNotCompleteItem::RefreshDayLeft() {
  if (!txtDayLeft) return;
  const ::PersonData* person = data->PersonData();
  const int left = person ? person->CurrentDayInfo().NextDayLeft() : 0;
  // Past the last day of the table (or with every level bought) there is no next day to count to.
  txtDayLeft->gameObject()->SetActive(left > 0);
  // A value above zero implies that a person was found, so it is used below without another check.
  // On day 4 with 3 left, the arguments are 3 and 5.
  if (left > 0) {
    Util::SetText(txtDayLeft,
                  Localised("{0} TO DAY {1}", {std::to_string(left),
                                               std::to_string(person->CurrentDayInfo().CurrentDay() + 1)}));
  }
}

void ExerciseDataNotCompleteItem::RefreshRequirements() {
  const RefExerciseData& record = data->Data();
  const std::size_t reachCount = data->UnlockConditionReach.size();
  for (std::size_t i = 0; i < requireItemList.size(); ++i) {
    RequireItem* item = requireItemList[i];
    // Conditions, items and levels are parallel lists, so a slot is shown only if its index exists
    // in all three. With four slots and two conditions, the last two slots are hidden.
    const bool shown = i < reachCount && i < record.RequireItems.size() && i < record.RequireLevels.size();
    item->gameObject()->SetActive(shown);
    if (!shown) continue;
    // The enum name is the fallback; the exercise's own title replaces it when the person has that
    // exercise.
    std::string name = EnumName(record.RequireItems[i]);
    if (data->PersonData()) {
      if (ExerciseData* required = data->PersonData()->GetExerciseData(record.RequireItems[i])) {
        name = required->Data().UpgradeName;
      }
    }
    item->SetData(name, record.RequireLevels[i], data->UnlockConditionReach[i]);
  }
}

// Reached through the level event, so the row also refreshes and pulses when the level rises by
// some way other than its own button.
void ExerciseDataNotCompleteItem::OnExerciseLevelChange(int) {
  RefreshData();
  PlayIconPulse();
}

void ExerciseDataNotCompleteItem::PlayIconPulse() {
  if (!rectIcon) return;
  // Quick purchases can overlap, so the running pulse is stopped first. The new one starts from
  // the icon's present size and still ends at 1.
  seq.Kill();
  seq = engine::Tweens::Sequence();
  seq.Append(engine::Tweens::Scale(rectIcon, kPulseScale, kPulseHalfSeconds))
      .Append(engine::Tweens::Scale(rectIcon, 1.0f, kPulseHalfSeconds))
      .SetTarget(this);
}

void ExerciseDataNotCompleteItem::OnGoldChange(const Payload&) {
  if (!data) return;
  // The guide concerns a first purchase: it is asked for on gold changes while the warm-up is at
  // level 0, and no longer once a level is bought.
  if (data->ExercisesType() == ExercisesType::WarmUp && data->CurrentLevel() == 0) {
    MainScreenLinks::ShowGuide(GuideId::WarmUp, btnUpgrade);
  }
}

void ExerciseDataNotCompleteItem::OnBtnUpgrade() {
  if (!data) return;
  // The purchase may turn this row into a finished one and hand it back to the pool (it is closed
  // and unbound on the way), so what the celebration needs is taken first.
  ExerciseData* exercise = data;
  const engine::Vec2 from = CelebrationEffect::BurstPoint(btnUpgrade ? btnUpgrade->gameObject() : nullptr);
  // From here on the row may already be unbound, so the code below uses the local pointer and not
  // data.
  if (!exercise->TryLevelUp()) {
    OnBuyRefused();
    return;
  }
  SoundMgr::Play(SoundNames::kBuy);
  // Reaching the cap earns the burst, played at the point taken before the purchase because the
  // button may have moved or gone.
  if (exercise->IsMaxLevel()) {
    CelebrationEffect::PlayAt(from);
  }
}

void ExerciseDataNotCompleteItem::OnBuyRefused() {
  SettingsMgr::Instance().PlayVibrate(engine::HapticType::Failure);
  SoundMgr::Play(SoundNames::kFail);
  // The shake component is added on the first refusal and used again on later ones.
  if (btnUpgrade) Util::AddMissingComponent<ShakeProxy>(btnUpgrade->gameObject())->Play();
}
