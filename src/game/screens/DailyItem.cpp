#include "game/screens/DailyItem.h"

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/assets/ObjectPool.h"
#include "game/rewards/SignData.h"
#include "game/rewards/SignMgr.h"
#include "game/scene/Util.h"
#include "game/tables/RefLanguage.h"
#include "game/tables/RefSign.h"

namespace {

std::string DayText(int day) {
  const std::string pattern = RefLanguage::GetValue("Day{0}");
  return RefLanguage::GetValueParam(pattern.c_str(), {std::to_string(day)}).value_or(pattern);
}

}  // namespace

void DailyItem::Init(SignData* signData) {
  if (!signData) {
    engine::Log::Error("data is null");
    return;
  }
  Unsubscribe();
  data = signData;
  FindControls();
  const RefSign& record = *data->Data;
  subscribedDay = record.Day;
  if (imgIcon) imgIcon->sprite = ObjectPool::GetSprite("Common", record.ImgName);
  Util::SetText(txtValue, std::to_string(record.Value));
  Util::SetText(txtUnit, record.Unit);
  Util::SetText(txtDay, DayText(record.Day));
  OnSignStateChange(data->SignState());
  stateChangeId = data->SignStateChange.Add([this](SignState state) { OnSignStateChange(state); });
}

void DailyItem::FindControls() {
  imgIcon = Util::GetChildControl<engine::Image>(this, "icn");
  txtValue = Util::GetChildControl<engine::Text>(this, "Value");
  txtUnit = Util::GetChildControl<engine::Text>(this, "Unit");
  txtDay = Util::GetChildControl<engine::Text>(this, "Day/Text");
  goCurrent = Util::GetChildControl<engine::GameObject>(this, "Next");
  goTaken = Util::GetChildControl<engine::GameObject>(this, "Taken");
}

void DailyItem::OnSignStateChange(SignState state) {
  if (goCurrent) goCurrent->SetActive(state == SignState::CanSign);
  if (goTaken) goTaken->SetActive(state == SignState::Signed);
}

// A row lives as long as its window, but a copy of the window (a template check) or the end of a run
// takes it away while the calendar stays: a subscription left behind would call a freed row.
void DailyItem::OnDestroy() {
  Unsubscribe();
}

void DailyItem::Unsubscribe() {
  if (!data) return;
  // The calendar may already be gone, or have made its days anew; only a day it still holds is told.
  const bool stillHeld = SignMgr::HasInstance() && SignMgr::Instance().GetSignInfo(subscribedDay) == data;
  if (stillHeld) data->SignStateChange.Remove(stateChangeId);
  data = nullptr;
  stateChangeId = 0;
  subscribedDay = 0;
}
