#pragma once

#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Tween.h"
#include "game/frame/BroadcastCallBack.h"
#include "game/frame/MsgSubscription.h"
#include "game/windows/BaseWindowWrapper.h"

namespace engine {
class Button;
class Image;
class Text;
class Transform;
}  // namespace engine
class RewardData;

// The prize wheel. A turn costs one spin; with none left the spin button counts down to the next
// free one, and one more spin can be had for a rewarded video. The wheel winds up, turns five
// times plus the drawn prize's segment, slows down onto it and hands over to the prize window.
class SpinWindow : public BaseWindowWrapper<SpinWindow> {
 public:
  static constexpr int RewardCount = 6;
  // Degrees per second of the fast phase.
  static constexpr float Speed = 800.0f;
  // Degrees, and seconds, of the wind-up and of the slow-down each.
  static constexpr float CacheAngle = 180.0f;
  static constexpr float CacheTime = 0.8f;
  // The wheel rests on the prize this long before the prize window comes up.
  static constexpr float kRestSeconds = 1.0f;
  static constexpr float kSegmentDegrees = 360.0f / RewardCount;
  static constexpr float kFullTurns = 5.0f;

  // Template data: the wind-up's ease-in and the slow-down's ease-out, normalised time to progress.
  engine::AnimationCurve Curve = engine::AnimationCurve({{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 2.0f, 2.0f}},
                                                        engine::CurveInterpolation::Smooth);
  engine::AnimationCurve ReduceCurve = engine::AnimationCurve(
      {{0.0f, 0.0f, 2.0f, 2.0f}, {1.0f, 1.0f, 0.0f, 0.0f}}, engine::CurveInterpolation::Smooth);

  engine::Button* btnClose = nullptr;
  engine::Button* btnAd = nullptr;
  engine::Image* imgAd = nullptr;
  engine::Button* btnSpin = nullptr;
  engine::Transform* rectPointer = nullptr;
  engine::Text* txtSpinCount = nullptr;
  bool isSpinning = false;

  // The turn in progress (or the last one).
  int resultIndex = 0;
  float endAngle = 0.0f;
  float currentAngle = 0.0f;

  // Lets templates name the wheel (with its two curves as fields) and the prize window.
  static void RegisterComponents();
  // Where a turn that brings prize `index` under the pointer ends: five turns back plus its segment.
  static float EndAngleOf(int index);
  // The wheel's rotation as the engine reports it, in [0, 360).
  float WheelAngle() const;

  void InitCtrl() override;
  void OnPreOpen() override;
  void InitMsg() override;
  void ClearMsg() override;
  void OnDestroy() override;

  void OnBtnSpin();
  void StartSpin();
  void OnBtnAd();
  void SuccessAd();
  void OnBtnClose();
  void OnSpinCountChange(float value);
  void OnSpinTimeChange(double time);
  void RefreshAdBtn(bool isReady);
  void OnAdReadyChange(const Payload& objs);

 private:
  void FindControls();
  void BindButtons();
  void ShowPrizesOnWheel();
  void PlaySpin(float startAngle);
  void OnSpinComplete();
  // The turn cannot end on a prize: its spin goes back to the counter.
  void GiveSpinBack();
  void SetWheelRotation(float degrees);
  void SetCloseShown(bool shown);

  RewardData* spinData = nullptr;
  engine::Sequence spinSequence;
  MsgSubscriptions subscriptions;
};
