#include "game/screens/DailyItem.h"

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/assets/ObjectPool.h"
#include "game/rewards/SignData.h"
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
  subscriptions.Clear();
  data = signData;
  FindControls();
  const RefSign& record = *data->Data;
  if (imgIcon) imgIcon->sprite = ObjectPool::GetSprite("Common", record.ImgName);
  Util::SetText(txtValue, std::to_string(record.Value));
  Util::SetText(txtUnit, record.Unit);
  Util::SetText(txtDay, DayText(record.Day));
  OnSignStateChange(data->SignState());
  subscriptions.Add(data->SignStateChange.Subscribe([this](SignState state) { OnSignStateChange(state); }));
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
// takes it away while the calendar stays. The handle ends with the row; one whose day or calendar
// went first does nothing.
void DailyItem::OnDestroy() {
  subscriptions.Clear();
  data = nullptr;
}
