/*
 * Hands the settings to the platform services in Awake, so they are in place when Start brings up
 * analytics and then the ads; afterwards frames go to the ads and focus changes to analytics.
 */
#include "game/services/SdkManager.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/platform/StoreReview.h"
#include "game/services/AdManager.h"
#include "game/services/AdsHandler.h"
#include "game/services/FBMgr.h"
#include "game/services/SdkSettings.h"

void SdkManager::Awake() {
  if (!AwakeAsSingleton()) return;
  ApplySettings();
}

void SdkManager::ApplySettings() {
  const SdkSettings& settings = SdkSettings::Current();
  if (!engine::StoreReview::SetStorePage(settings.storePageUrl)) engine::StoreReview::SetStorePage("");
  const engine::Application* app = engine::Application::Current();
  const bool windowed = app && !app->IsHeadless();
  // An explicit setting wins; without one, a headless run or a missing application object leaves
  // launching off.
  engine::StoreReview::SetLaunchEnabled(settings.openStorePage.value_or(windowed));
  AdsHandler::Sdk();
}

void SdkManager::Start() {
  gameObject()->dontDestroyOnLoad = true;
  FBMgr::Instance().Init();
  AdManager::Instance().Init();
}

void SdkManager::Update() {
  AdManager::Instance().OnUpdate();
}

void SdkManager::OnApplicationFocus(bool hasFocus) {
  FBMgr::Instance().OnPause(hasFocus);
}
