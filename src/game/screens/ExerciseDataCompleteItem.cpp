/*
 * Fills a finished exercise's row from the exercise bound by Open, and serves as the base on which
 * the upgradable row builds its own Init and RefreshData.
 */
#include "game/screens/ExerciseDataCompleteItem.h"

#include <string>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/assets/ObjectPool.h"
#include "game/economy/ExerciseData.h"
#include "game/economy/ToolMgr.h"
#include "game/scene/Util.h"
#include "game/tables/EnumText.h"

void ExerciseDataCompleteItem::Init() {
  if (isInit) return;
  isInit = true;
  txtName = Util::GetChildControl<engine::Text>(this, "Title");
  txtIps = Util::GetChildControl<engine::Text>(this, "TxtIps");
  imgIcon = Util::GetChildControl<engine::Image>(this, "icn");
}

void ExerciseDataCompleteItem::Open(ExerciseData* exercise) {
  data = exercise;
  RefreshData();
}

void ExerciseDataCompleteItem::Close() {
  data = nullptr;
}

void ExerciseDataCompleteItem::RefreshData() {
  // An unbound row keeps its old texts until the next Open.
  if (!data) return;
  Util::SetText(txtName, data->Data().UpgradeName);
  // The income is that of the current level, shown as a gain per second.
  Util::SetText(txtIps, ToolMgr::GetCoinString("+", data->GetIps(data->CurrentLevel()), "/sec"));
  if (imgIcon) imgIcon->sprite = ObjectPool::GetSprite("Exercise", EnumName(data->ExercisesType()));
}
