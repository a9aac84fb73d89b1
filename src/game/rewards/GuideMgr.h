#pragma once

#include <memory>
#include <vector>

#include "game/frame/Singleton.h"
#include "game/rewards/GuideData.h"

// The states of the tutorial's steps. The screens decide when a step is due; starting one completes
// every earlier step the player skipped.
class GuideMgr : public Singleton<GuideMgr> {
 public:
  static constexpr const char* CurrentIdKey = "CurrentGuideIdKey";

  void Init();
  void InitData();
  void InitMsg() {}
  void ClearMsg() {}

  // Null when the guide table has no row for the step.
  GuideData* GetGuideInfo(GuideId id);
  bool TryCompleteGuide(GuideId id);
  bool TryStartGuide(GuideId id);
  void OnGuideStart(GuideId id);
  void OnGuideComplete(GuideId id);

  // One step per guide-table row, in row order.
  const std::vector<std::unique_ptr<GuideData>>& GuideDataList() const { return guideDataList; }

  // The step started last.
  GuideId CurrentGuideId() const { return currentGuideId; }
  void SetCurrentGuideId(GuideId value);

 private:
  friend class Singleton<GuideMgr>;
  GuideMgr() = default;

  GuideData* FindOrLog(GuideId id);

  std::vector<std::unique_ptr<GuideData>> guideDataList;
  GuideId currentGuideId = GuideId::Energy;
};
