/*
 * Reads tutorial rows and finds them by Id, while keeping the highest Stage met in a static shared
 * by the whole table. The first row loaded in a run also registers a reset, which puts that
 * maximum back to 0.
 */
#include "game/tables/RefGuide.h"

#include "engine/core/Log.h"
#include "engine/core/RunReset.h"

namespace {

bool maxStageResetRegistered = false;

void RegisterMaxStageReset() {
  if (maxStageResetRegistered) return;
  maxStageResetRegistered = true;
  engine::RunReset::Register([] {
    // Clearing the flag along with the maximum lets the next load register the reset again.
    RefGuide::MaxStage = 0;
    maxStageResetRegistered = false;
  });
}

}  // namespace

void RefGuide::LoadByLine(const RowMap& _value, int _line) {
  RefBase::LoadByLine(_value, _line);
  Id = GetInt("Id");
  UseMask = GetBool("UseMask");
  Content = GetString("Content");
  CloseOtherUi = GetBool("CloseOtherUi");
  Stage = GetInt("Stage");
  GuideId = GetEnum<::GuideId>("GuideId");
  RegisterMaxStageReset();
  // Rows with Stage 1, 3 and 2 leave MaxStage at 3; a failed row cannot raise it.
  if (!RowFailed() && Stage > MaxStage) MaxStage = Stage;
}

const RefGuide* RefGuide::GetRef(int id) {
  const RefGuide* found = cacheMap.Find(id);
  if (!found) engine::Log::Error("error RefGuide key:" + std::to_string(id));
  return found;
}
