/*
 * Owns the tutorial steps and listens to their callbacks, so that starting one makes it current
 * and completes the open steps before it. A start goes from TryStartGuide to the step, which calls
 * back into OnGuideStart. Init must come first, since a request for a step not in the list is
 * logged and refused.
 */
#include "game/rewards/GuideMgr.h"

#include <string>

#include "engine/core/Log.h"
#include "game/store/LocalDataBuffer.h"
#include "game/tables/RefGuide.h"

void GuideMgr::Init() {
  InitData();
}

void GuideMgr::InitData() {
  // Destroys the old steps, so pointers from GetGuideInfo do not survive another InitData.
  guideDataList.clear();
  for (const RefGuide& record : RefGuide::cacheMap.Values()) {
    auto step = std::make_unique<GuideData>(record);
    step->OnGuideStart.Add([this](GuideId id) { OnGuideStart(id); });
    step->OnGuideComplete.Add([this](GuideId id) { OnGuideComplete(id); });
    guideDataList.push_back(std::move(step));
  }
  const int stored = LocalDataBuffer::GetInt(CurrentIdKey, 0);
  const auto id = static_cast<GuideId>(stored);
  if (EnumIsMember(id)) {
    currentGuideId = id;
  } else {
    engine::Log::Error("stored guide step " + std::to_string(stored) + " is unknown; it reads as Energy");
    currentGuideId = GuideId::Energy;
  }
}

GuideData* GuideMgr::GetGuideInfo(GuideId id) {
  for (const auto& step : guideDataList) {
    if (step->Id() == id) return step.get();
  }
  return nullptr;
}

GuideData* GuideMgr::FindOrLog(GuideId id) {
  GuideData* step = GetGuideInfo(id);
  if (!step) engine::Log::Error("not exit the guide info id:" + EnumName(id));
  return step;
}

bool GuideMgr::TryCompleteGuide(GuideId id) {
  GuideData* step = FindOrLog(id);
  return step && step->TryCompleteGuide();
}

bool GuideMgr::TryStartGuide(GuideId id) {
  GuideData* step = FindOrLog(id);
  return step && step->TryStartGuide();
}

void GuideMgr::OnGuideStart(GuideId id) {
  SetCurrentGuideId(id);
  for (const auto& step : guideDataList) {
    // Relies on the rows being in ascending id order. With ids 1, 2, 3, 4 and step 3 started, 1
    // and 2 are completed if still open and 3 ends the loop; a lower id in a later row would not
    // be reached.
    if (static_cast<int>(step->Id()) >= static_cast<int>(id)) break;
    if (!step->IsComplete()) step->CompleteEnforce(true);
  }
}

void GuideMgr::OnGuideComplete(GuideId) {}

void GuideMgr::SetCurrentGuideId(GuideId value) {
  currentGuideId = value;
  LocalDataBuffer::SetInt(CurrentIdKey, static_cast<int>(value));
}
