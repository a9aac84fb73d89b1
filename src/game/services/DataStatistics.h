#pragma once

#include "game/frame/Singleton.h"
#include "game/tables/GuideId.h"
#include "game/services/ADType.h"

// Names the game's analytics events and fills their parameters; FBMgr sends them.
class DataStatistics : public Singleton<DataStatistics> {
 public:
  void AdStartShow(ADType type);
  void AdComplete(ADType type);
  // personId counts from 0; the event reports it counting from 1.
  void DayUp(int personId, int day);
  void GuideCompete(GuideId id);
  void AdAppear(ADType) {}
  void AdClick(ADType) {}

 private:
  friend class Singleton<DataStatistics>;
  DataStatistics() = default;
};
