#include "game/screens/GiftItem.h"

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/assets/ObjectPool.h"
#include "game/rewards/GiftData.h"
#include "game/rewards/GiftMgr.h"
#include "game/scene/Util.h"
#include "game/tables/RefGift.h"
#include "game/tables/RefLanguage.h"

namespace {

std::string MinutesText(int minutes) {
  const std::string pattern = RefLanguage::GetValue("{0} MIN");
  return RefLanguage::GetValueParam(pattern.c_str(), {std::to_string(minutes)}).value_or(pattern);
}

}  // namespace

void GiftItem::Init(GiftData* giftData) {
  if (!giftData) {
    engine::Log::Error("data is null");
    return;
  }
  subscriptions.Clear();
  data = giftData;
  FindControls();
  const RefGift& record = data->Data();
  if (imgIcon) imgIcon->sprite = ObjectPool::GetSprite("Common", record.ImgName);
  Util::SetText(txtValue, std::to_string(record.Value));
  Util::SetText(txtUnit, record.Unit);
  Util::SetText(txtTime, MinutesText(record.Time));
  subscriptions.Add(data->StateChange.Subscribe([this](GiftState state) { OnStateChange(state); }));
  subscriptions.Add(GiftMgr::Instance().CurrentIdChange.Subscribe([this](int id) { OnCurrentIdChange(id); }));
  OnStateChange(data->State());
  OnCurrentIdChange(GiftMgr::Instance().CurrentId());
}

void GiftItem::FindControls() {
  imgIcon = Util::GetChildControl<engine::Image>(this, "icn");
  txtValue = Util::GetChildControl<engine::Text>(this, "Value");
  txtUnit = Util::GetChildControl<engine::Text>(this, "Unit");
  txtTime = Util::GetChildControl<engine::Text>(this, "Time/Text");
  goCurrent = Util::GetChildControl<engine::GameObject>(this, "IsCurrent");
  goTaken = Util::GetChildControl<engine::GameObject>(this, "Taken");
}

void GiftItem::OnStateChange(GiftState state) {
  if (goTaken) goTaken->SetActive(state == GiftState::Taken);
}

void GiftItem::OnCurrentIdChange(int id) {
  if (goCurrent && data) goCurrent->SetActive(id == data->Id());
}

// A row lives as long as its window, but a copy of the window (a template check) or the end of a run
// takes it away while the chain stays. The handles end with the row; one whose gift or chain went
// first does nothing.
void GiftItem::OnDestroy() {
  subscriptions.Clear();
  data = nullptr;
}
