/*
 * Records the current and previous game state and, on entering Main, asks WindowMgr to open the
 * permanent windows by name.
 */
#include "game/app/GameStateMgr.h"

#include <string>

#include "engine/core/Log.h"
#include "game/windows/WindowMgr.h"

void GameStateMgr::SwitchState(GameState state) {
  if (state == curState) engine::Log::Error("The Same State, Please Check Code");
  // Both fields change before the switch, so a window opened below already sees the new state.
  preState = curState;
  curState = state;
  switch (state) {
    case GameState::Main:
      OpenMainWindows();
      break;
    case GameState::None:
    case GameState::Loading:
    case GameState::Battle:
    case GameState::GameOver:
      break;
    default:
      engine::Log::Error("Undefined:" + std::to_string(static_cast<int>(state)));
      break;
  }
}

void GameStateMgr::OpenMainWindows() {
  WindowMgr& windows = WindowMgr::Instance();
  windows.OpenWindow("DataWindow");
  windows.OpenWindow("MainWindow");
  windows.OpenWindow("GuideWindow");
}
