#include "game/screens/CollectWindow.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/core/Log.h"
#include "game/audio/SoundMgr.h"
#include "game/audio/SoundNames.h"
#include "game/economy/PersonMgr.h"
#include "game/frame/TimerUpdate.h"
#include "game/rewards/RewardMgr.h"
#include "game/scene/Util.h"
#include "game/windows/WindowMgr.h"

void CollectWindow::InitCtrl() {
  psCollect = Util::GetChildControl<engine::ParticleSystem>(this, "Collect");
  if (!psCollect) engine::Log::Error("CollectWindow: the template has no particle effect \"Collect\"");
}

void CollectWindow::OnPreOpen() {
  if (engine::ParticleSystem* ps = psCollect.Get()) ps->Stop(true);
}

void CollectWindow::OnOpen() {
  if (engine::ParticleSystem* ps = psCollect.Get()) ps->Play(true);
  SoundMgr::Play(SoundNames::kCollect);
  StopCloseTimer();
  const engine::Ref<CollectWindow> self(this);
  closeTimer = Timer::Create(kShowSeconds, [self] {
    CollectWindow* window = self.Get();
    if (!window) return;
    window->closeTimer.reset();
    window->CloseWindow();
  });
  TimerUpdate::AddTimer(closeTimer);
}

void CollectWindow::OnClose() {
  StopCloseTimer();
  BaseWindow::OnClose();
}

void CollectWindow::StopCloseTimer() {
  if (!closeTimer) return;
  TimerUpdate::RemoveTimer(closeTimer);
  closeTimer.reset();
}

void CollectWindow::Show() {
  WindowMgr::Instance().OpenWindow<CollectWindow>();
}

void CollectWindow::ServeCollectNotices() {
  PersonMgr::Instance().seams.openCollectWindow = &CollectWindow::Show;
  RewardMgr::Instance().screens.openCollectNotice = &CollectWindow::Show;
}
