/*
 * Animates a set of child coins with one tween sequence each. Play gathers the coins if there are
 * none yet, stops earlier sequences, then sends each coin to a random spot near the centre and on
 * to the target. The sequences are kept in seq so that a new Play or the object's destruction can
 * stop them.
 */
#include "game/scene/CoinAnimProxy.h"

#include <optional>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiRect.h"

namespace {

// A tween of where an interface node's pivot sits on the screen.
engine::Tween MoveOnScreen(engine::Transform* coin, engine::Vec3 target, float seconds) {
  // Both lambdas outlive this call, so they look the coin up each time: a destroyed coin reads as
  // the zero point and is no longer written to.
  engine::Ref<engine::Transform> ref = coin;
  return engine::Tweens::To(
             [ref]() -> engine::Vec2 {
               engine::Transform* t = ref.Get();
               const std::optional<engine::Vec2> at = t ? engine::UiRect::WorldPivot(*t) : std::nullopt;
               return at.value_or(engine::Vec2{});
             },
             [ref](engine::Vec2 point) {
               if (engine::Transform* t = ref.Get()) engine::UiRect::SetWorldPivot(*t, point);
             },
             engine::Vec2{target.x, target.y}, seconds)
      .SetTarget(coin);
}

}  // namespace

void CoinAnimProxy::Init() {
  // Clearing first keeps a repeated call from listing a child twice.
  coins.clear();
  for (int i = 0; i < transform()->childCount(); ++i) coins.emplace_back(transform()->GetChild(i));
}

void CoinAnimProxy::Play(engine::Vec3 target, std::function<void()> onComplete) {
  // Children added after the first collection are left out until Init is called again.
  if (coins.empty()) Init();
  // Old sequences must stop first, or they would go on moving the same coins against the new ones.
  KillSequences();
  bool first = true;
  for (const engine::Ref<engine::Transform>& ref : coins) {
    engine::Transform* coin = ref.Get();
    if (!coin) continue;
    coin->localPosition = {};
    coin->anchoredPosition = {};
    // The coin was just centred, so this lands within radius of the centre, at most 200 units with
    // the default.
    const engine::Vec2 burst = coin->anchoredPosition + engine::Random::InsideUnitCircle() * radius;
    engine::Sequence sequence = engine::Tweens::Sequence();
    sequence.SetTarget(this)
        .Append(engine::Tweens::AnchorPos(coin, burst, exploreTime))
        .Append(MoveOnScreen(coin, target, flyTime));
    // Only the first live coin carries the callback. With the default times it runs after 0.5 +
    // 1.0 + 0.1 = 1.6 seconds.
    if (first && onComplete) {
      sequence.AppendInterval(0.1f).AppendCallback(std::move(onComplete));
      // A moved-from function has an unspecified state, so it is emptied explicitly.
      onComplete = nullptr;
    }
    first = false;
    seq.push_back(sequence);
  }
}

void CoinAnimProxy::OnDestroy() {
  KillSequences();
}

void CoinAnimProxy::KillSequences() {
  for (engine::Sequence& sequence : seq) sequence.Kill();
  seq.clear();
}
