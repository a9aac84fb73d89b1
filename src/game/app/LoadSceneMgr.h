#pragma once

#include <string>

#include "engine/core/Routine.h"
#include "game/app/GameState.h"
#include "game/frame/Singleton.h"

// Loads another scene, reporting progress on the bus. The game has a single scene and never calls it.
class LoadSceneMgr : public Singleton<LoadSceneMgr> {
 public:
  void Init() {}
  void Clear() {}
  void LoadScene(const std::string& sceneName, GameState nextState, bool syn);
  void LoadSceneSyn(const std::string& sceneName, GameState nextState);
  engine::Routine LoadSceneAsyn(std::string sceneName, GameState nextState);
};
