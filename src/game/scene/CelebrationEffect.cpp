/*
 * Plays a pooled coin burst together with its sound. PlayAt picks the system canvas and hands over
 * to Play, which takes an instance from the pool and starts it; Start places it and lets
 * CoinAnimProxy fly the coins. The completion callback clears the playing flag and recycles the
 * object, so callers should not hold on to the returned pointer past that point.
 */
#include "game/scene/CelebrationEffect.h"

#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiRoot.h"
#include "game/assets/ObjectPool.h"
#include "game/audio/SoundMgr.h"
#include "game/audio/SoundNames.h"
#include "game/scene/CoinAnimProxy.h"
#include "game/scene/Util.h"

CelebrationEffect* CelebrationEffect::Play(engine::Transform* canvas, engine::Vec2 from, engine::Vec2 to) {
  SoundMgr::Play(SoundNames::kCelebrate);
  if (!canvas) return nullptr;
  engine::GameObject* burst = ObjectPool::Instance().Get(kPoolPath, kPrefabName, canvas);
  if (!burst) return nullptr;
  // The component is added only if the instance lacks it, so a reused burst keeps its own.
  auto* effect = Util::AddMissingComponent<CelebrationEffect>(burst);
  effect->Start(from, to);
  return effect;
}

engine::Vec2 CelebrationEffect::BurstPoint(const engine::GameObject* control) {
  const std::optional<engine::Rect> rect =
      control ? engine::EventSystem::ScreenRect(*control) : std::optional<engine::Rect>{};
  // A control at x 100 with width 200 gives a centre x of 200.
  return rect ? engine::Vec2{rect->x + rect->width / 2.0f, rect->y + rect->height / 2.0f} : kCounterPoint;
}

CelebrationEffect* CelebrationEffect::PlayAt(engine::Vec2 from) {
  engine::Canvas* canvas = engine::UiRoot::GetCanvas(engine::CanvasLayer::System);
  // Without a system canvas Play gets null, so the sound is still heard but no burst appears.
  return Play(canvas ? canvas->transform() : nullptr, from);
}

void CelebrationEffect::Start(engine::Vec2 from, engine::Vec2 to) {
  engine::Transform* rect = transform();
  Util::Reset(rect);
  // Over everything else on its canvas, pop-ups included.
  rect->SetAsLastSibling();
  // Must follow the reset, which would otherwise undo the placement.
  engine::UiRect::SetWorldPivot(*rect, from);
  playing_ = true;
  auto* coins = Util::AddMissingComponent<CoinAnimProxy>(gameObject());
  // The callback runs much later, so it holds a Ref and does nothing if the effect has been
  // destroyed by then.
  const engine::Ref<CelebrationEffect> self = this;
  // Every coin takes as long as the first, so the burst is over when the first has landed.
  coins->Play({to.x, to.y, 0.0f}, [self] {
    CelebrationEffect* live = self.Get();
    if (!live) return;
    live->playing_ = false;
    ObjectPool::Instance().Recycle(live->gameObject(), false);
  });
}
