#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/frame/BroadcastCallBack.h"
#include "game/frame/MsgSubscription.h"

namespace engine {
class Camera;
}  // namespace engine

// The garage view's variant of LerpMove: the same drag and coast along x, within fixed bounds
// [minZ, maxZ], starting at maxZ, listening from creation to destruction. No template uses it today.
class GarageLerpMove : public engine::Component {
 public:
  static constexpr float kMoveToTagSeconds = 0.5f;

  float minZ = 31.3f;
  float maxZ = 66.55f;
  engine::Vec2 prevMousePos{};
  engine::Vec2 curMousePosition{};
  engine::Vec3 startMousePosition{};
  engine::Vec3 Speed{};
  engine::Vec3 offSet{};
  float decelerationRate = 0.1f;
  bool isDrag = false;
  engine::Vec3 pos{};
  // Not used by the slide.
  float InitPosX = -22.8f;
  float curIndexX = -22.8f;
  float partIndex = 3.928f;
  engine::Camera* m_camera = nullptr;
  bool isMoving = false;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  void OnCtrlDown(const Payload& objs);
  void OnCtrlDrag(const Payload& objs);
  void OnCtrlUp(const Payload& objs);

  void HandleMouseInput(float dt);
  void Move(engine::Vec3 speed, float dt);
  void MoveToTag(int tag);
  // The x MoveToTag aims at; 0 for a tag outside 1..30.
  static float TagX(int tag);

 private:
  MsgSubscriptions subscriptions;
};
