/*
 * Fills the static maps of the game's tables in one direct pass and offers a separate routine that
 * awaits a list of loaders between two log lines. Each LoadGeneric call receives the cacheMap of
 * one record type, so the map passed in decides which table is loaded.
 */
#include "game/tables/RefDataMgr.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
#include "game/tables/RefDay.h"
#include "game/tables/RefExerciseData.h"
#include "game/tables/RefGift.h"
#include "game/tables/RefGuide.h"
#include "game/tables/RefLanguage.h"
#include "game/tables/RefPersonData.h"
#include "game/tables/RefSign.h"
#include "game/tables/RefSpin.h"
#include "game/tables/RefUnits.h"

void RefDataMgr::InitBasic() {
  // A new table needs its own line here, since the list is written out by hand.
  LoadGeneric(RefUnits::cacheMap);
  LoadGeneric(RefLanguage::cacheMap);
  LoadGeneric(RefExerciseData::cacheMap);
  LoadGeneric(RefPersonData::cacheMap);
  LoadGeneric(RefDay::cacheMap);
  LoadGeneric(RefGift::cacheMap);
  LoadGeneric(RefSign::cacheMap);
  LoadGeneric(RefSpin::cacheMap);
  LoadGeneric(RefGuide::cacheMap);
}

engine::Routine RefDataMgr::Init() {
  engine::Log::Info("RefDataMgr Init Start!!!");
  std::vector<engine::Routine> loaders;
  for (engine::Routine& loader : loaders) co_await std::move(loader);
  engine::Log::Info("RefDataMgr Init End!!!");
}
