#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/frame/BroadcastCallBack.h"
#include "game/frame/MsgSubscription.h"

namespace engine {
class Camera;
}  // namespace engine

// On a camera rig: puts the rig back where it started on ResetCameraPosition, and zooms its
// "Main Camera" out (true) or in (false) by CameraSizeFactor on CameraSizeChange. No template uses
// it today, and nothing sends the two messages yet.
class CameraFitProxy : public engine::Component {
 public:
  static constexpr float CameraSizeFactor = 0.5f;

  engine::Ref<engine::Camera> mainCamera;
  engine::Vec3 initPos{};

  void Awake() override;
  void OnDestroy() override;
  void OnResetCameraPosition(const Payload& objs);
  void OnCameraSizeChange(const Payload& objs);

 private:
  MsgSubscriptions subscriptions;
};
