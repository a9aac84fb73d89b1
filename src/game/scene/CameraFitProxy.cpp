/*
 * Ties a camera rig to two bus messages for as long as it exists. Awake finds the camera,
 * remembers the starting position and subscribes; the handlers then move the rig or change the
 * camera's size, and OnDestroy drops the subscriptions.
 */
#include "game/scene/CameraFitProxy.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "game/frame/SendType.h"
#include "game/scene/Util.h"

void CameraFitProxy::Awake() {
  mainCamera = Util::GetChildControl<engine::Camera>(gameObject(), "Main Camera");
  // A missing camera is only logged: the subscriptions still follow, so the position reset keeps
  // working.
  if (!mainCamera)
    engine::Log::Error("CameraFitProxy on " + gameObject()->name() + " has no \"Main Camera\"");
  initPos = transform()->position();
  subscriptions.Add(SendType::ResetCameraPosition,
                    BroadcastCallBack::Of<&CameraFitProxy::OnResetCameraPosition>(this));
  subscriptions.Add(SendType::CameraSizeChange,
                    BroadcastCallBack::Of<&CameraFitProxy::OnCameraSizeChange>(this));
}

void CameraFitProxy::OnDestroy() {
  subscriptions.Clear();
}

void CameraFitProxy::OnResetCameraPosition(const Payload& /*objs*/) {
  transform()->SetPosition(initPos);
}

void CameraFitProxy::OnCameraSizeChange(const Payload& objs) {
  // An inactive rig ignores zoom messages, though it still accepts a position reset.
  if (!gameObject()->activeInHierarchy()) return;
  engine::Camera* camera = mainCamera.Get();
  // The first value must be exactly a bool; an int, for example, is ignored.
  if (!camera || objs.empty() || objs[0].type() != typeid(bool)) return;
  camera->orthographicSize += PayloadAt<bool>(objs, 0) ? CameraSizeFactor : -CameraSizeFactor;
}
