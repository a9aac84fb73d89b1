#pragma once

#include "game/frame/CallbackList.h"
#include "game/tables/GuideId.h"
#include "game/rewards/GuideState.h"

class RefGuide;

// One tutorial step: it starts at most once per run and, once completed, stays completed for good.
class GuideData {
 public:
  static constexpr const char* guideStateKey = "GuideStateKey_id{0}";
  static constexpr const char* timeKey = "TimeKey_id{0}";

  explicit GuideData(const RefGuide& refGuide);

  // Seconds since 1970-01-01 00:00 UTC when the step was completed by the player (0 when forced).
  double CompleteTime() const { return completeTime; }
  void SetCompleteTime(double value);
  State GuideState() const { return guideState; }
  // Stores the state and broadcasts GuideStateChange with this step.
  void SetGuideState(State value);

  CallbackListOf<GuideId> OnGuideStart;
  CallbackListOf<GuideId> OnGuideComplete;

  // The step's table record; it lives as long as the tables.
  const RefGuide& Data() const { return *data; }
  ::GuideId Id() const;
  bool IsComplete() const { return guideState == State::Completed; }

  bool TryStartGuide();
  bool TryCompleteGuide();
  // Completes a step the player skipped; analytics hear of it only when `needUpload`.
  void CompleteEnforce(bool needUpload);
  void Reset();

 private:
  double completeTime = 0.0;
  State guideState = State::NotStart;
  const RefGuide* data;
};
