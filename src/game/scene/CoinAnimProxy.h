#pragma once

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

// A burst of coins (the children of its object): they spring out around the centre, then fly to a
// point of the interface, and the caller hears when the first one has arrived.
class CoinAnimProxy : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Transform>> coins;
  std::vector<engine::Sequence> seq;
  float exploreTime = 0.5f;
  float flyTime = 1.0f;
  float radius = 200.0f;

  // Collects the children as the coins.
  void Init();
  // `target` is a point of the interface in reference pixels.
  void Play(engine::Vec3 target, std::function<void()> onComplete);
  void OnDestroy() override;

 private:
  void KillSequences();
};
