/*
 * Sends analytics events through the social SDK and holds them back until it is initialised. Init
 * or a return to the app requests initialisation; its callback activates the app and then sends
 * what TrackEvent had queued.
 */
#include "game/services/FBMgr.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

void FBMgr::Init() {
  if (engine::AppEvents::IsInitialized()) {
    engine::AppEvents::ActivateApp();
    return;
  }
  RequestInit();
}

void FBMgr::RequestInit() {
  // The callbacks may run after a test replaced this manager; they look it up instead of holding it.
  engine::AppEvents::Init([] { FBMgr::Instance().InitCallback(); },
                          [](bool isGameShown) { FBMgr::Instance().OnGameVisibility(isGameShown); });
}

void FBMgr::InitCallback() {
  // The callback also runs when initialisation failed. The queued events are then kept, and
  // OnPause tries again on the next return to the app.
  if (!engine::AppEvents::IsInitialized()) {
    engine::Log::Error("Failed to Initialize the social SDK");
    return;
  }
  engine::AppEvents::ActivateApp();
  TrackStoredEvent();
}

void FBMgr::OnPause(bool focus) {
  // True means the app is in front again; going to the background needs no action.
  if (!focus) return;
  if (engine::AppEvents::IsInitialized()) {
    engine::AppEvents::ActivateApp();
  } else {
    RequestInit();
  }
}

void FBMgr::OnGameVisibility(bool isGameShown) {
  // A time scale of 0 freezes scaled game time while the SDK covers the game.
  engine::Time::SetTimeScale(isGameShown ? 1.0f : 0.0f);
}

void FBMgr::TrackEvent(const std::string& name, const std::optional<Parameters>& parameters) {
  if (engine::AppEvents::IsInitialized()) {
    engine::AppEvents::LogAppEvent(name, std::nullopt, parameters);
    return;
  }
  if (parameters) {
    storedComplexEvent.emplace_back(name, *parameters);
  } else {
    storedEvent.push_back(name);
  }
}

void FBMgr::TrackStoredEvent() {
  // Taken out first: nothing queues while the service is initialised, but a list is never walked
  // while it may change.
  std::vector<std::string> simple;
  simple.swap(storedEvent);
  // Plain events go out before those with parameters, so the order between the two queues is not
  // kept, only the order within each.
  for (const std::string& name : simple) TrackEvent(name);
  std::vector<std::pair<std::string, Parameters>> complex;
  complex.swap(storedComplexEvent);
  for (const auto& [name, parameters] : complex) TrackEvent(name, parameters);
}

void FBMgr::Log_Event(const std::string& name, const std::string& value, const std::string& key) {
  // Both parts are needed for a parameter; if either is empty, the event goes out by name alone.
  if (!value.empty() && !key.empty()) {
    TrackEvent(name, Parameters{{key, value}});
  } else {
    TrackEvent(name);
  }
}

void FBMgr::Log_Event(const std::string& name, const std::optional<Parameters>& parameters) {
  // Unlike TrackEvent, this overload logs an error and drops the event when there are no
  // parameters.
  if (!parameters) {
    engine::Log::Error("FB Evenet dic is null!");
    return;
  }
  TrackEvent(name, parameters);
}
