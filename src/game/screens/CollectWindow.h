#pragma once

#include "engine/core/Object.h"
#include "game/frame/Timer.h"
#include "game/windows/BaseWindowWrapper.h"

namespace engine {
class ParticleSystem;
}  // namespace engine

// A short celebration whenever a lump of gold is collected: a burst of particles, gone by itself
// 1.5 s after it has appeared. A collect while it shows does not restart it.
class CollectWindow : public BaseWindowWrapper<CollectWindow> {
 public:
  static constexpr float kShowSeconds = 1.5f;

  engine::Ref<engine::ParticleSystem> psCollect;

  void InitCtrl() override;
  void OnPreOpen() override;
  void OnOpen() override;
  void OnClose() override;

  // Opens the notice (nothing when it already shows).
  static void Show();
  // Points the economy's and the rewards' collect hooks at this window for this run.
  static void ServeCollectNotices();

 private:
  void StopCloseTimer();

  // The pending self-close, so a notice closed early and shown again gets its full time.
  TimerPtr closeTimer;
};
