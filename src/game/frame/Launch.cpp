/*
 * Brings a run up: Awake readies the routine host, Start launches the setup routine, and Update
 * ticks the time only once setup is done.
 */
#include "game/frame/Launch.h"

#include "engine/core/Log.h"
#include "game/frame/CoDelegator.h"
#include "game/frame/GameStateMgr.h"
#include "game/frame/Send.h"
#include "game/frame/TimeMgr.h"
#include "game/scene/Util.h"

void Launch::Awake() {
  if (!AwakeAsSingleton()) return;
  engine::Log::Info(" Launch Awake Begin......");
  Util::AddMissingComponent<CoDelegator>(gameObject());
  gameObject()->dontDestroyOnLoad = true;
}

void Launch::Start() { CoDelegator::StartCoroutine(InitClient().Named("InitClient")); }

engine::Routine Launch::InitClient() {
  InitLogic();
  co_return;
}

void Launch::InitLogic() {
  TimeMgr::Instance()->Init();
  // The state is entered before OpenGame goes out, so handlers registered during the switch hear
  // it.
  GameStateMgr::Instance().SwitchState(GameState::Main);
  Send::SendMsg(SendType::OpenGame);
  isInit = true;
}

void Launch::Update() {
  if (!isInit) return;
  TimeMgr::Instance()->Tick();
}

void Launch::OnApplicationFocus(bool hasFocus) {
  if (hasFocus) {
    Send::SendMsg(SendType::OpenGame);
  } else {
    // Losing focus and then quitting sends this pair twice, so its handlers must cope with
    // repeats.
    Send::SendMsg(SendType::LeaveGame);
    Send::SendMsg(SendType::ShutDown);
  }
}

void Launch::OnApplicationQuit() {
  Send::SendMsg(SendType::LeaveGame);
  Send::SendMsg(SendType::ShutDown);
}
