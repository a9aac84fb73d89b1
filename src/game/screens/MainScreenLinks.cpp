/*
 * Passes the main screen's requests on to other windows, text components and pooled effects. Each
 * function finds its target when called and copes with a missing one by returning false, logging
 * or doing nothing.
 */
#include "game/screens/MainScreenLinks.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "game/assets/ObjectPool.h"
#include "game/economy/ToolMgr.h"
#include "game/scene/AnimText.h"
#include "game/scene/EnergyEffect.h"
#include "game/scene/Util.h"
#include "game/screens/GuideWindow.h"
#include "game/screens/RewardWindow.h"

namespace MainScreenLinks {

bool ShowGuide(GuideId id, engine::Button* target, float fingerRotation) {
  GuideWindow* guide = GuideWindow::Instance();
  if (!guide) return false;
  return guide->ShowGuide(id, target, engine::Vec3{0.0f, 0.0f, fingerRotation});
}

void OpenBoostOffer(RewardType type) {
  RewardWindow* offer = RewardWindow::Instance();
  if (!offer) {
    engine::Log::Error("open window fail window is null RewardWindow");
    return;
  }
  offer->Open(type);
}

void CountTo(engine::Text* text, double gold) {
  // A null text also fails this cast and goes on to Util::SetText.
  if (auto* counter = dynamic_cast<AnimText*>(text)) {
    counter->SetTarget(gold, true);
    return;
  }
  Util::SetText(text, ToolMgr::GetCoinString(gold));
}

void PlayEnergyEffect(engine::Transform* parent, double gold) {
  engine::GameObject* object =
      ObjectPool::Instance().Get(EnergyEffect::kPoolPath, EnergyEffect::kPrefabName, parent);
  if (!object) return;
  // A pooled object may still carry the placement of its last use, so it is reset before the
  // effect starts.
  Util::Reset(object->transform());
  EnergyEffect* effect = Util::AddMissingComponent<EnergyEffect>(object);
  effect->Init();
  effect->Play(gold);
}

}  // namespace MainScreenLinks
