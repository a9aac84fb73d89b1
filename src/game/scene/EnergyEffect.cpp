/*
 * Shows a rising, fading gain number with particles. Play looks up the parts on first use, counts
 * the sibling popups still rising to choose a starting place, then runs a rise-and-fade sequence
 * that returns the object to the pool. The sequence doubles as the state that IsRising reports,
 * which is how popups under one parent see each other.
 */
#include "game/scene/EnergyEffect.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Text.h"
#include "game/assets/ObjectPool.h"
#include "game/economy/ToolMgr.h"
#include "game/scene/Util.h"

void EnergyEffect::Init() {
  if (isInit) return;
  isInit = true;
  txtGold = Util::GetChildControl<engine::Text>(this, "TxtAdd");
  rectGold = txtGold ? txtGold->transform() : nullptr;
  psTap = Util::GetChildControl<engine::ParticleSystem>(this, "tap");
  if (!txtGold || !psTap)
    engine::Log::Error("EnergyEffect: the template lacks the text \"TxtAdd\" or the particles \"tap\"");
}

// Counts active siblings with a running sequence, leaving itself out. Without a parent the answer
// is 0, which gives the middle place.
int EnergyEffect::RisingSiblings() const {
  const engine::Transform* parent = transform()->parent();
  if (!parent) return 0;
  int rising = 0;
  for (int i = 0; i < parent->childCount(); ++i) {
    const engine::GameObject* sibling = parent->GetChild(i)->gameObject();
    if (sibling == gameObject() || !sibling->activeSelf()) continue;
    const EnergyEffect* other = sibling->GetComponent<EnergyEffect>();
    if (other && other->IsRising()) ++rising;
  }
  return rising;
}

void EnergyEffect::Play(double gold) {
  Init();
  // A reused popup may still have a sequence; left running, it could recycle the object in the
  // middle of the new show.
  seq_.Kill();
  // The places repeat after seven: with 8 siblings rising, place 1 is used, at (-150, 45).
  const int place = RisingSiblings() % kFanCount;
  if (engine::ParticleSystem* particles = psTap.Get()) particles->Stop(true, true);
  engine::Text* text = txtGold.Get();
  engine::Transform* rect = rectGold.Get();
  if (text && rect) {
    rect->anchoredPosition = {kFanX[place], kFanY[place]};
    // The previous fade left the text transparent, so a pooled popup needs its colour back.
    text->color = engine::Color::White();
    text->text = ToolMgr::GetCoinString("+", gold, "");
    seq_ = engine::Tweens::Sequence();
    // Adding the place's own height makes every rise 75 long: place 2 goes from 90 to 165. The
    // fade then takes 0.2 seconds after the 0.4 of the rise.
    seq_.SetTarget(this)
        .Append(engine::Tweens::AnchorPosY(rect, kRiseTo + kFanY[place], AnimTime))
        .Append(engine::Tweens::FadeTo([text] { return text->color; },
                                       [text](engine::Color c) { text->color = c; }, 0.0f, AnimTime / 2.0f)
                    .SetTarget(text))
        .OnComplete([self = engine::Ref<engine::GameObject>(gameObject())] {
          if (engine::GameObject* live = self.Get()) ObjectPool::Instance().Recycle(live, false);
        });
  }
  // Sparkles play even when the text is missing, in which case no sequence is made to recycle the
  // object.
  if (engine::ParticleSystem* particles = psTap.Get()) particles->Play(true);
}
