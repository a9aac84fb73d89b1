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
// pooled instance that hands itself back to the pool when its text has faded. Popups of quick taps
// rise side by side, fanned out across the button, instead of piling into one blur.
class EnergyEffect : public engine::Component {
 public:
  // Seconds the text takes to rise; the fade after it takes half as long.
  static constexpr float AnimTime = 0.4f;
  static constexpr float kRiseTo = 75.0f;
  static constexpr const char* kPoolPath = "UI";
  static constexpr const char* kPrefabName = "EnergyEffect";
  // Where a popup starts, by how many of its siblings are still rising: a lone tap rises from the
  // middle, the next ones from places of their own around it, so each number stays readable. The
  // button sits near the right edge of the screen, so the places lean left.
  static constexpr float kFanX[] = {0.0f, -150.0f, 100.0f, -70.0f, -230.0f, 110.0f, -150.0f};
  static constexpr float kFanY[] = {0.0f, 45.0f, 90.0f, 135.0f, 100.0f, 10.0f, 180.0f};
  static constexpr int kFanCount = static_cast<int>(sizeof(kFanX) / sizeof(kFanX[0]));

  engine::Ref<engine::Text> txtGold;
  engine::Ref<engine::Transform> rectGold;
  engine::Ref<engine::ParticleSystem> psTap;
  bool isInit = false;

  // Finds "TxtAdd" and "tap"; later calls do nothing.
  void Init();
  void Play(double gold);
  bool IsRising() const { return seq_.IsActive(); }

 private:
  int RisingSiblings() const;

  engine::Sequence seq_;
};
