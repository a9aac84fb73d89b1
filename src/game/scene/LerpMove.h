#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"
#include "game/frame/BroadcastCallBack.h"
#include "game/frame/MsgSubscription.h"
#include "game/scene/CameraType.h"

// Slides its object along x under a finger (the CtrlDown/CtrlDrag/CtrlUp messages of the input
// catcher), carries the drag speed on after release and lets it die away, within [minXClamp, MaxX].
// A scene drag follower; no template uses it today.
class LerpMove : public engine::Component {
 public:
  // World units of x per reference pixel of drag.
  static constexpr float kDragFactor = 0.025f;
  // Below this speed (units per second) a coast stops.
  static constexpr float kStopSpeed = 1.0f;
  static constexpr float kMoveSeconds = 0.3f;
  static constexpr int kLastTarget = 29;

  float MinX = 0.0f;
  float MaxX = 0.0f;
  // Read from templates; the slide is along x only.
  float MinZ = 0.0f;
  float MaxZ = 0.0f;
  ::CameraType CameraType = ::CameraType::MainCamera;
  float minXClamp = 0.0f;
  engine::Vec2 prevMousePos{};
  engine::Vec2 curMousePosition{};
  engine::Vec3 startMousePosition{};
  engine::Vec3 Speed{};
  engine::Vec3 offSet{};
  // Share of the speed left after one second of coasting.
  float decelerationRate = 0.1f;
  MoveMode m_moveMode = MoveMode::obj;
  bool isDrag = false;
  bool canMove = true;
  engine::Vec3 pos{};
  bool isMoving = false;  // never set: a running slide is `movingTween`
  engine::Tween movingTween;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void OnCtrlDown(const Payload& objs);
  void OnCtrlDrag(const Payload& objs);
  void OnCtrlUp(const Payload& objs);
  void OnCameraMove(const Payload& objs);
  void OnProductionUnlock(const Payload& objs);
  void OnLaunchOver(const Payload& objs);
  void OnMapChange(const Payload& objs);

  void HandleMouseInput(float dt);
  void Move(engine::Vec3 speed, float dt);
  // A programmatic slide of x to `x` (within the bounds) over kMoveSeconds; replaces one running.
  void move(float x);
  void MoveToTarget(int index);
  // The x MoveToTarget aims at for `index` (0..29), before the bounds.
  static float TargetX(int index);
  void RefreshMinX();

 private:
  void InitMsg();
  void ClearMsg();

  MsgSubscriptions subscriptions;
};
