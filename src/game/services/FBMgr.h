#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/AppEvents.h"
#include "game/frame/Singleton.h"

// Forwards analytics events to the app-event service. Events that come before the service is
// initialised are kept, in arrival order, and sent as soon as it is.
class FBMgr : public Singleton<FBMgr> {
 public:
  using Parameters = engine::AppEventParameters;

  void Init();
  void InitCallback();
  // Called with the focus flag; only a regained focus does something.
  void OnPause(bool focus);
  // The service's own interface hides (false) or shows (true) the game.
  void OnGameVisibility(bool isGameShown);

  void TrackEvent(const std::string& name, const std::optional<Parameters>& parameters = std::nullopt);
  void TrackStoredEvent();
  void FbLogEvent(const std::string& name) { TrackEvent(name); }
  void FbLogEvent(const std::string& name, const Parameters& parameters) { TrackEvent(name, parameters); }
  // {key: value} when both are given, else no parameters.
  void Log_Event(const std::string& name, const std::string& value, const std::string& key);
  // Refuses a missing parameter set.
  void Log_Event(const std::string& name, const std::optional<Parameters>& parameters);

  std::vector<std::string> storedEvent;
  std::vector<std::pair<std::string, Parameters>> storedComplexEvent;

 private:
  friend class Singleton<FBMgr>;
  FBMgr() = default;

  void RequestInit();
};
