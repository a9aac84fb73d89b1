/*
 * Slides its object along x by dragging, with a glide after release. The bus handlers only record
 * pointer positions and the drag flag; Update turns them into a speed once per frame, and Move
 * applies it within the limits. MoveToTag instead tweens to a numbered place. The pos field is the
 * working position that both ways of moving share, so it has to be kept in step with the object.
 */
#include "game/scene/GarageLerpMove.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/PointerEvents.h"
#include "game/frame/SendType.h"
#include "game/scene/LerpMove.h"

namespace {

const engine::PointerEventData* PointerOf(const Payload& objs) {
  // The pointer form of any_cast gives null for another type instead of throwing, so a foreign
  // payload is ignored.
  return objs.empty() ? nullptr : std::any_cast<engine::PointerEventData>(&objs[0]);
}

}  // namespace

void GarageLerpMove::Awake() {
  engine::Vec3 start = transform()->position();
  // The limits named minZ and maxZ bound x here; the object starts at the upper one.
  start.x = maxZ;
  transform()->SetPosition(start);
  pos = transform()->position();
  engine::Log::Info("Init");
  subscriptions.Add(SendType::CtrlDown, BroadcastCallBack::Of<&GarageLerpMove::OnCtrlDown>(this));
  subscriptions.Add(SendType::CtrlDrag, BroadcastCallBack::Of<&GarageLerpMove::OnCtrlDrag>(this));
  subscriptions.Add(SendType::CtrlUp, BroadcastCallBack::Of<&GarageLerpMove::OnCtrlUp>(this));
}

void GarageLerpMove::OnDestroy() {
  subscriptions.Clear();
  engine::Log::Info("Clear");
}

void GarageLerpMove::OnCtrlDown(const Payload& objs) {
  const engine::PointerEventData* pointer = PointerOf(objs);
  if (!pointer) return;
  // Starting from the press point keeps the first drag from jumping by the distance to the last
  // gesture.
  prevMousePos = pointer->position;
  startMousePosition = {pointer->position.x, pointer->position.y, 0.0f};
}

void GarageLerpMove::OnCtrlDrag(const Payload& objs) {
  const engine::PointerEventData* pointer = PointerOf(objs);
  if (!pointer) return;
  isDrag = true;
  curMousePosition = pointer->position;
}

void GarageLerpMove::OnCtrlUp(const Payload& /*objs*/) {
  isDrag = false;
}

void GarageLerpMove::Update() {
  HandleMouseInput(engine::Time::DeltaTime());
}

void GarageLerpMove::HandleMouseInput(float dt) {
  // A zero frame time would divide by zero when the drag speed is worked out.
  if (!(dt > 0.0f)) return;
  if (isDrag) {
    // Horizontal and vertical movement count equally: 10 right and 6 up give 8 times kDragFactor.
    const float dx = ((curMousePosition.x - prevMousePos.x) + (curMousePosition.y - prevMousePos.y)) *
                     LerpMove::kDragFactor * 0.5f;
    offSet = {dx, 0.0f, 0.0f};
    prevMousePos = curMousePosition;
    // Move multiplies by dt again, so a drag shifts by exactly offSet, and the same speed starts
    // the glide on release. A pointer held still gives zero, so letting go after a pause doesn't
    // glide.
    Speed = offSet * (1.0f / dt);
  } else {
    // decelerationRate is the share of speed left after one second, so the slowdown doesn't depend
    // on the frame rate: at 0.25, two half-second steps each halve the speed.
    Speed = Speed * std::pow(decelerationRate, dt);
    if (std::sqrt(Speed.x * Speed.x + Speed.y * Speed.y + Speed.z * Speed.z) < LerpMove::kStopSpeed)
      Speed = {};
  }
  Move(Speed, dt);
}

void GarageLerpMove::Move(engine::Vec3 speed, float dt) {
  // At rest the position isn't written, which leaves a MoveToTag tween free to move the object.
  if (speed == engine::Vec3{}) return;
  pos = pos + speed * dt;
  // std::clamp needs its lower bound not to exceed the upper; the max ensures that, and minZ wins
  // if the limits are reversed.
  pos.x = std::clamp(pos.x, minZ, std::max(minZ, maxZ));
  transform()->localPosition = pos;
}

float GarageLerpMove::TagX(int tag) {
  struct Row {
    int first;
    float x;
  };
  // Six rows of five places each, from the far end in.
  static constexpr Row kRows[] = {{1, 62.49f}, {6, 57.2f},  {11, 51.3f},
                                  {16, 46.1f}, {21, 39.2f}, {26, 33.7f}};
  for (const Row& row : kRows) {
    // Tag 8 is in the row starting at 6, two places in: 57.2 + 1.5 * 2 = 60.2. Tags outside 1 to
    // 30 match no row and give 0.
    if (tag >= row.first && tag < row.first + 5) return row.x + 1.5f * static_cast<float>(tag - row.first);
  }
  return 0.0f;
}

void GarageLerpMove::MoveToTag(int tag) {
  // Any glide left over would have Move overwrite the tween's position each frame.
  Speed = {};
  const float x = TagX(tag);
  engine::Tweens::MoveX(transform(), x, kMoveToTagSeconds).SetTarget(gameObject());
  // Set to the destination at once, so the next drag carries on from there and not from the old
  // place.
  pos.x = x;
}
