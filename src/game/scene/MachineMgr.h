#pragma once

#include <string_view>

#include "engine/core/Object.h"
#include "game/tables/ExercisesType.h"
#include "game/frame/Singleton.h"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine

// The gym itself (its backdrop and camera) and the three exercise machines that stand under the
// person: only the machine of the exercise being shown is out, the others are put away.
class MachineMgr : public Singleton<MachineMgr> {
 public:
  static constexpr std::string_view kStepperWalk = "walk";

  // Takes the gym and the machines from the pool; the machines hang under the person root, hidden.
  void Init();
  void UseMachine(ExercisesType type);

  engine::GameObject* TreadmillMachine() const;
  engine::GameObject* ThinWaistMachine() const;
  engine::GameObject* StepperMachine() const;
  engine::Animator* StepperAnimator() const;

 private:
  friend class Singleton<MachineMgr>;
  MachineMgr() = default;

  engine::GameObject* TakeMachine(const char* name);

  engine::Ref<engine::GameObject> goGym;
  engine::Ref<engine::GameObject> goTreadmillMachine;
  engine::Ref<engine::GameObject> goThinWaistMachine;
  engine::Ref<engine::GameObject> goStepperMachine;
  engine::Ref<engine::Animator> animStepperMachine;
};
