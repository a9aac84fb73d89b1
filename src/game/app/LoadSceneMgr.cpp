#include "game/app/LoadSceneMgr.h"

#include "engine/core/Scene.h"
#include "game/frame/CoDelegator.h"
#include "game/app/GameStateMgr.h"
#include "game/frame/Send.h"

void LoadSceneMgr::LoadScene(const std::string& sceneName, GameState nextState, bool syn) {
  GameStateMgr::Instance().SwitchState(GameState::Loading);
  if (syn) {
    LoadSceneSyn(sceneName, nextState);
  } else {
    CoDelegator::StartCoroutine(LoadSceneAsyn(sceneName, nextState));
  }
}

void LoadSceneMgr::LoadSceneSyn(const std::string& /*sceneName*/, GameState nextState) {
  // There is one scene: loading it again keeps what survives scene loads and drops the rest.
  if (engine::Scene* scene = engine::Scene::Active()) scene->UnloadNonPersistent();
  GameStateMgr::Instance().SwitchState(nextState);
}

engine::Routine LoadSceneMgr::LoadSceneAsyn(std::string /*sceneName*/, GameState nextState) {
  // Spread over a few frames so progress listeners see the steps.
  constexpr int kSteps = 4;
  for (int i = 0; i < kSteps; ++i) {
    Send::SendMsg(SendType::LoadingProgress, Payload{static_cast<float>(i) / kSteps});
    co_await engine::NextFrame{};
  }
  if (engine::Scene* scene = engine::Scene::Active()) scene->UnloadNonPersistent();
  GameStateMgr::Instance().SwitchState(nextState);
}
