/*
 * Keeps the progress of one tutorial step and saves it as it changes. A step goes from NotStart
 * through Starting to Completed, while CompleteEnforce may skip Starting. Each state change is
 * stored and broadcast before the step's own start or complete callback runs.
 */
#include "game/rewards/GuideData.h"

#include <string>

#include "engine/core/Clock.h"
#include "game/frame/Send.h"
#include "game/rewards/StoredKey.h"
#include "game/services/DataStatistics.h"
#include "game/store/LocalDataBuffer.h"
#include "game/tables/RefGuide.h"

namespace {

// Keys use the step's enum name, so renaming a GuideId member would lose its saved progress.
std::string KeyOf(const char* pattern, GuideId id) {
  return FillKey(pattern, EnumName(id));
}

}  // namespace

// A step that was started but not completed before the game closed starts again next time.
GuideData::GuideData(const RefGuide& refGuide) : data(&refGuide) {
  completeTime = LocalDataBuffer::GetDouble(KeyOf(timeKey, Id()), 0.0);
  const int stored = LocalDataBuffer::GetInt(KeyOf(guideStateKey, Id()), static_cast<int>(State::NotStart));
  // An unknown stored number also reads as NotStart.
  guideState = stored == static_cast<int>(State::Completed) ? State::Completed : State::NotStart;
}

::GuideId GuideData::Id() const {
  return data->GuideId;
}

void GuideData::SetCompleteTime(double value) {
  completeTime = value;
  LocalDataBuffer::SetDouble(KeyOf(timeKey, Id()), value);
}

void GuideData::SetGuideState(State value) {
  guideState = value;
  LocalDataBuffer::SetInt(KeyOf(guideStateKey, Id()), static_cast<int>(value));
  // Handlers must read the element as GuideData*; PayloadAt treats even const GuideData* as a
  // mismatch.
  Send::SendMsg(SendType::GuideStateChange, Payload{this});
}

bool GuideData::TryStartGuide() {
  if (GuideState() != State::NotStart) return false;
  SetGuideState(State::Starting);
  OnGuideStart.Invoke(Id());
  return true;
}

bool GuideData::TryCompleteGuide() {
  if (GuideState() != State::Starting) return false;
  SetGuideState(State::Completed);
  // Set after the broadcast: GuideStateChange handlers still see the old time, OnGuideComplete
  // handlers the new one.
  SetCompleteTime(engine::Clock::UnixNow());
  OnGuideComplete.Invoke(Id());
  DataStatistics::Instance().GuideCompete(Id());
  return true;
}

void GuideData::CompleteEnforce(bool needUpload) {
  if (IsComplete()) return;
  SetGuideState(State::Completed);
  OnGuideComplete.Invoke(Id());
  if (needUpload) DataStatistics::Instance().GuideCompete(Id());
}

// Leaves completeTime as it was and invokes no step callback.
void GuideData::Reset() {
  SetGuideState(State::NotStart);
}
