/*
 * Turns pointer messages into a slide along x. Down records the starting point, drag stores the
 * newest pointer position, and Update turns the difference into a speed that Move applies; after
 * release the same speed decays frame by frame. Messages can also start a tween to a given x. Both
 * routes share the bounds minXClamp and MaxX.
 */
#include "game/scene/LerpMove.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/PointerEvents.h"
#include "game/frame/SendType.h"

namespace {

float Magnitude(engine::Vec3 v) {
  return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The pointer position carried by a CtrlDown/CtrlDrag/CtrlUp message, if it carries one.
const engine::PointerEventData* PointerOf(const Payload& objs) {
  return objs.empty() ? nullptr : std::any_cast<engine::PointerEventData>(&objs[0]);
}

}  // namespace

// Clearing the speed keeps a coast cut short by disabling from resuming later.
void LerpMove::OnEnable() {
  Speed = {};
  InitMsg();
  if (CameraType == ::CameraType::GarageCamera) minXClamp = MinX;
}

void LerpMove::OnDisable() {
  ClearMsg();
}

void LerpMove::InitMsg() {
  subscriptions.Add(SendType::CtrlDown, BroadcastCallBack::Of<&LerpMove::OnCtrlDown>(this));
  subscriptions.Add(SendType::CtrlDrag, BroadcastCallBack::Of<&LerpMove::OnCtrlDrag>(this));
  subscriptions.Add(SendType::CtrlUp, BroadcastCallBack::Of<&LerpMove::OnCtrlUp>(this));
  subscriptions.Add(SendType::ProductionUnlock, BroadcastCallBack::Of<&LerpMove::OnProductionUnlock>(this));
  subscriptions.Add(SendType::CameraMove, BroadcastCallBack::Of<&LerpMove::OnCameraMove>(this));
  subscriptions.Add(SendType::LaunchOver, BroadcastCallBack::Of<&LerpMove::OnLaunchOver>(this));
  subscriptions.Add(SendType::MapChange, BroadcastCallBack::Of<&LerpMove::OnMapChange>(this));
}

void LerpMove::ClearMsg() {
  subscriptions.Clear();
}

// Resets the reference point, so the first drag is measured from this press and not from where the
// last one ended.
void LerpMove::OnCtrlDown(const Payload& objs) {
  const engine::PointerEventData* pointer = PointerOf(objs);
  if (!pointer) return;
  prevMousePos = pointer->position;
  startMousePosition = {pointer->position.x, pointer->position.y, 0.0f};
  pos = transform()->position();
}

// Only stores the position; several drags within one frame therefore count as one movement,
// measured in Update.
void LerpMove::OnCtrlDrag(const Payload& objs) {
  const engine::PointerEventData* pointer = PointerOf(objs);
  if (!pointer) return;
  isDrag = true;
  curMousePosition = pointer->position;
}

// Speed is left as the last drag frame set it, and that is what the coast starts from.
void LerpMove::OnCtrlUp(const Payload& /*objs*/) {
  isDrag = false;
}

void LerpMove::OnCameraMove(const Payload& objs) {
  if (!gameObject()->activeInHierarchy()) return;
  // A message without a value aims at the present x, so the object stays put unless it is outside
  // the bounds.
  move(PayloadAtOr<float>(objs, 0, transform()->position().x));
}

void LerpMove::OnProductionUnlock(const Payload& objs) {
  if (!gameObject()->activeInHierarchy()) return;
  MoveToTarget(PayloadAtOr<int>(objs, 0, 0));
  minXClamp = MinX;
}

void LerpMove::OnLaunchOver(const Payload& /*objs*/) {
  minXClamp = MinX;
}
void LerpMove::OnMapChange(const Payload& /*objs*/) {
  minXClamp = MinX;
}

void LerpMove::Update() {
  HandleMouseInput(engine::Time::DeltaTime());
}

void LerpMove::HandleMouseInput(float dt) {
  // A frame that took no time gives no speed (and no division by zero).
  if (!(dt > 0.0f)) return;
  if (isDrag) {
    // With 40 pixels sideways and none vertically, delta.x is 1.0 and the offset 0.5 units. At dt
    // 0.02 the speed is 25, and Move multiplies by dt again to give 0.5.
    const engine::Vec2 delta{(curMousePosition.x - prevMousePos.x) * kDragFactor,
                             (curMousePosition.y - prevMousePos.y) * kDragFactor};
    // Sideways and up/down drags both slide the object; a diagonal adds up.
    offSet = {(delta.x + delta.y) * 0.5f, 0.0f, 0.0f};
    // Consumes the movement: a finger held still gives zero speed next frame, so releasing it then
    // causes no coast.
    prevMousePos = curMousePosition;
    Speed = offSet * (1.0f / dt);
  } else {
    // Raising the rate to the power dt makes the decay independent of frame rate: two frames of
    // 0.01 slow it as much as one of 0.02.
    Speed = Speed * std::pow(decelerationRate, dt);
    if (Magnitude(Speed) < kStopSpeed) Speed = {};
  }
  Move(Speed, dt);
}

void LerpMove::Move(engine::Vec3 speed, float dt) {
  // This flag stops drags and coasts; move() does not consult it.
  if (!canMove) return;
  // Below 0.1 units per second nothing is written, so an idle component does not overwrite the x a
  // tween is animating.
  if (speed.x * speed.x + speed.y * speed.y + speed.z * speed.z < 0.01f) return;
  pos = pos + speed * dt;
  // std::clamp needs its low bound no higher than its high one. If MaxX is below minXClamp, both
  // become minXClamp and x is pinned there.
  pos.x = std::clamp(pos.x, minXClamp, std::max(minXClamp, MaxX));
  transform()->localPosition = pos;
}

void LerpMove::move(float x) {
  // Two tweens on the same x would fight, so the running one ends before its replacement starts.
  if (movingTween.IsActive()) movingTween.Kill();
  const float target = std::clamp(x, minXClamp, std::max(minXClamp, MaxX));
  movingTween = engine::Tweens::MoveX(transform(), target, kMoveSeconds);
  movingTween.SetTarget(gameObject());
}

// Targets are 6.88 apart, and the integer division adds a 3.542 gap after each group of five.
// Index 4 gives -8.06 and index 5 gives -18.482.
float LerpMove::TargetX(int index) {
  const int i = std::clamp(index, 0, kLastTarget);
  return 20.0f - 6.88f * static_cast<float>(i) - 0.54f - 3.542f * static_cast<float>(i / 5);
}

void LerpMove::MoveToTarget(int index) {
  move(TargetX(index));
}

void LerpMove::RefreshMinX() {
  minXClamp = MinX;
}
