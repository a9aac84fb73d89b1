#pragma once

#include "game/app/GameState.h"
#include "game/frame/Singleton.h"

// Holds the game's state. Entering Main opens the three permanent windows.
class GameStateMgr : public Singleton<GameStateMgr> {
 public:
  GameState curState = GameState::None;
  GameState preState = GameState::None;

  void Init() {}
  void Clear() {}
  void SwitchState(GameState state);

 private:
  void OpenMainWindows();
};
