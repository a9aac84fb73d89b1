#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace engine {
class ParticleSystem;
class Text;
class Transform;
}  // namespace engine

// The "+gold" that rises from the energy button on a tap, with a burst of sparkles. Each popup is a
// pooled instance that hands itself back to the pool when its text has faded.
class EnergyEffect : public engine::Component {
 public:
  // Seconds the text takes to rise; the fade after it takes half as long.
  static constexpr float AnimTime = 0.4f;
  static constexpr float kRiseTo = 75.0f;
  static constexpr const char* kPoolPath = "UI";
  static constexpr const char* kPrefabName = "EnergyEffect";

  engine::Ref<engine::Text> txtGold;
  engine::Ref<engine::Transform> rectGold;
  engine::Ref<engine::ParticleSystem> psTap;
  bool isInit = false;

  // Finds "TxtAdd" and "tap"; later calls do nothing.
  void Init();
  void Play(double gold);

 private:
  engine::Sequence seq_;
};
