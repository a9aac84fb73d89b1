#pragma once

#include <functional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "game/windows/BaseWindowWrapper.h"

namespace engine {
class Template;
}  // namespace engine
class CashEffectProxy;

// The layer of touch feedback over the whole interface: a ripple wherever the screen is pressed, and
// coins or diamonds flying to the window's pivot (the top of the screen). It is brought up once at
// start and stays; the window manager never lists it among the open windows.
class EffectWindow : public BaseWindowWrapper<EffectWindow> {
 public:
  static constexpr int kMaxFlyCount = 15;
  // Seconds between two coins of one burst.
  static constexpr float kFlyInterval = 0.1f;
  // Seconds a ripple lives before it goes back to the pool.
  static constexpr float kClickEffectTime = 0.5f;
  static constexpr const char* kClickEffectPath = "FX";
  static constexpr const char* kClickEffectName = "Effect_click";

  engine::Ref<engine::Camera> worldCam;
  // The templates of one flying coin and one flying diamond ("Prefab/FX/Coin", "Prefab/FX/Diamond").
  const engine::Template* cashObj = nullptr;
  const engine::Template* diamondObj = nullptr;
  // Flying objects that have landed, waiting to fly again.
  std::vector<engine::Ref<engine::GameObject>> cashList;
  std::vector<engine::Ref<engine::GameObject>> diamondList;

  // Loads the window (hidden the first time) and shows it; null when it cannot be loaded.
  static EffectWindow* Show();
  // Lets templates name the effect components: EffectWindow, AnimText, EnergyEffect,
  // CashEffectProxy, DiamondEffectProxy, CoinAnimProxy. Registering again is harmless.
  static void RegisterComponents();

  // One ripple at a screen point (reference pixels).
  void ShowClickEffect(engine::Vec2 screenPoint);
  // Flies `count` coins (diamonds) from `start`, a screen point; the callback is not used.
  void ShowCoin(engine::Vec3 start, const std::function<void()>& callback, int count);
  void ShowDiamond(engine::Vec3 start, const std::function<void()>& callback, int count);
  void ShowCashFly(engine::Vec3 start, int count);
  void ShowDiamonndFly(engine::Vec3 start, int count);

  void InitCtrl() override;
  void InitMsg() override;
  void ClearMsg() override;
  void OnDestroy() override;

  // Where the flights land: the window's pivot on the screen.
  engine::Vec3 FlyTarget() const;

 private:
  template <typename Proxy>
  void Fly(const engine::Template* prefab, std::vector<engine::Ref<engine::GameObject>>& freeList,
           engine::Vec3 start, int count);
  void OnPointerDown(engine::Vec2 screenPoint);
};
