/*
 * Compares the screen's aspect with the tablet threshold at start and, if it is wide enough, walks
 * the object tree to make the canvas scalers follow height.
 */
#include "game/scene/IpadFit.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"

namespace {

// Recursion stops at an inactive child, so scalers below it keep their setting.
void MatchHeight(engine::GameObject& object) {
  for (const auto& component : object.Components()) {
    if (auto* scaler = dynamic_cast<engine::CanvasScaler*>(component.get()))
      scaler->matchWidthOrHeight = 1.0f;
  }
  engine::Transform* transform = object.transform();
  for (int i = 0; i < transform->childCount(); ++i) {
    engine::GameObject* child = transform->GetChild(i)->gameObject();
    if (child->activeInHierarchy()) MatchHeight(*child);
  }
}

}  // namespace

void IpadFit::Start() {
  Fit(engine::Screen::width(), engine::Screen::height());
}

void IpadFit::Fit(float screenWidth, float screenHeight) {
  // The negated test also rejects NaN and comes before the division. 768 by 1024 gives 0.75 and is
  // fitted; 1080 by 1920 gives 0.5625 and is left alone.
  if (!(screenHeight > 0.0f) || screenWidth / screenHeight < kTabletAspect) return;
  MatchHeight(*gameObject());
}
