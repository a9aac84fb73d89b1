/*
 * Turns game moments into named analytics events with parameters and passes them to FBMgr, which
 * sends or queues them.
 */
#include "game/services/DataStatistics.h"

#include <string>

#include "game/services/FBMgr.h"
#include "game/services/SdkSettings.h"

void DataStatistics::AdStartShow(ADType type) {
  // Reported twice, per placement and in total: Gift gives "RewardVideo_StartShow_Gift", and
  // "RewardVideo_StartShow" with AdType "Gift".
  const std::string placement = EnumName(type);
  FBMgr::Instance().TrackEvent("RewardVideo_StartShow_" + placement);
  FBMgr::Instance().TrackEvent("RewardVideo_StartShow", engine::AppEventParameters{{"AdType", placement}});
}

void DataStatistics::AdComplete(ADType type) {
  const std::string placement = EnumName(type);
  FBMgr::Instance().TrackEvent("RewardVideo_Complete_" + placement);
  FBMgr::Instance().TrackEvent("RewardVideo_Complete", engine::AppEventParameters{{"AdType", placement}});
}

void DataStatistics::DayUp(int personId, int day) {
  FBMgr::Instance().TrackEvent("Day", engine::AppEventParameters{{"Person", personId + 1}, {"Day", day}});
}

void DataStatistics::GuideCompete(GuideId id) {
  // The app version is part of the parameter key, so each version's guide steps stay apart; the
  // step with id 0 is sent as 1.
  const std::string key = "Version_" + SdkSettings::Current().appVersion + "_GuideComplete";
  FBMgr::Instance().TrackEvent("GuideCompete", engine::AppEventParameters{{key, static_cast<int>(id) + 1}});
}
