#include "game/screens/MainScreenLinks.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "game/assets/ObjectPool.h"
#include "game/economy/ToolMgr.h"
#include "game/scene/AnimText.h"
#include "game/scene/EnergyEffect.h"
#include "game/scene/Util.h"
#include "game/screens/GuideWindow.h"
#include "game/tables/EnumText.h"
#include "game/windows/WindowMgr.h"

namespace MainScreenLinks {

bool ShowGuide(GuideId id, engine::Button* target, float fingerRotation) {
  GuideWindow* guide = GuideWindow::Instance();
  if (!guide) return false;
  return guide->ShowGuide(id, target, engine::Vec3{0.0f, 0.0f, fingerRotation});
}

void OpenBoostOffer(RewardType type) {
  // The boost offer window takes its kind through its own Open; until it is part of the game the
  // window manager reports it missing and the game goes on.
  engine::Log::Info("boost offer for " + std::string(EnumName(type)));
  WindowMgr::Instance().OpenWindow("RewardWindow");
}

void CountTo(engine::Text* text, double gold) {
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
  Util::Reset(object->transform());
  EnergyEffect* effect = Util::AddMissingComponent<EnergyEffect>(object);
  effect->Init();
  effect->Play(gold);
}

}  // namespace MainScreenLinks
