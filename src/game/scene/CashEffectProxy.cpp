/*
 * Runs one coin's flight as a small state machine. StartFly sets the ends, the delay and the
 * random bend, then Step advances the clock each frame, places the object on a Bezier curve and
 * ends the flight by hiding it and calling onArrive.
 */
#include "game/scene/CashEffectProxy.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/ui/UiRect.h"
#include "game/economy/ToolMgr.h"

void CashEffectProxy::StartFly(engine::Vec3 start, engine::Vec3 final, float delay) {
  startPos = start;
  finalPos = final;
  dir = finalPos - startPos;
  Place(startPos);
  // A delay of 0.3 starts the clock at -0.3, so the coin stays hidden at the start until the clock
  // passes zero.
  curTime = -delay;
  progress = 0.0f;
  gameObject()->SetActive(true);
  ShowCoin(curTime > 0.0f);
  randomOffset = engine::Random::Range(-1.0f, 1.0f);
  flying_ = true;
}

void CashEffectProxy::Update() {
  Step(engine::Time::DeltaTime());
}

void CashEffectProxy::Step(float dt) {
  if (!flying_) return;
  curTime += dt;
  ShowCoin(curTime > 0.0f);
  // A maxTime of zero or less lands the coin on the first step, whatever the delay.
  progress = maxTime > 0.0f ? curTime / maxTime : 1.0f;
  const engine::Vec3 bulge{randomOffset * kCurveSpread, 0.0f, 0.0f};
  // Both control points shift the same way. With x running from 0 to 1000 and an offset of 0.5,
  // the bulge is 120 and they sit at 320 and 920.
  const engine::Vec3 p1 = startPos + dir * 0.2f + bulge;
  const engine::Vec3 p2 = startPos + dir * 0.8f + bulge;
  // The last frame overshoots the end of the curve; the flight lands exactly on its target.
  Place(ToolMgr::BezierPoint(std::clamp(progress, 0.0f, 1.0f), startPos, p1, p2, finalPos));
  if (progress < 1.0f) return;
  // Cleared before onArrive runs, so the callback can start a new flight on this object without it
  // being cancelled here.
  flying_ = false;
  gameObject()->SetActive(false);
  if (onArrive) onArrive(gameObject());
}

void CashEffectProxy::ShowCoin(bool show) {
  if (transform()->childCount() == 0) return;
  engine::GameObject* coin = transform()->GetChild(0)->gameObject();
  if (coin->activeSelf() != show) coin->SetActive(show);
}

void CashEffectProxy::Place(engine::Vec3 point) {
  engine::UiRect::SetWorldPivot(*transform(), {point.x, point.y});
}
