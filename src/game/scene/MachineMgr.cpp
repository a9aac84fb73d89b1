/*
 * Takes the gym backdrop and three exercise machines from the object pool, then switches the
 * machines' visibility by exercise type. Init has to run before UseMachine has anything to show. A
 * template that cannot be loaded is logged and leaves an empty reference, which the later calls
 * tolerate, so the rest of the scene carries on.
 */
#include "game/scene/MachineMgr.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderComponents.h"
#include "game/assets/ObjectPool.h"
#include "game/economy/PersonMgr.h"
#include "game/scene/Util.h"

namespace {

constexpr const char* kMachineFolder = "Machine";

// Accepts null, so callers need not check whether a machine was loaded.
void Show(engine::GameObject* machine, bool shown) {
  if (machine) machine->SetActive(shown);
}

}  // namespace

void MachineMgr::Init() {
  // The gym's templates are scene sprites and a camera; make sure their types are known before
  // the first one loads, whoever else registers them.
  engine::RegisterRenderComponents();
  goGym = ObjectPool::Instance().Get("Scene", "Gym", engine::Vec3{}, 0.0f, nullptr);
  if (!goGym)
    engine::Log::Error("the gym backdrop \"Scene/Gym\" is missing; the people train on a blank wall");
  goTreadmillMachine = TakeMachine("TreadmillMachine");
  goThinWaistMachine = TakeMachine("ThinWaistMachine");
  goStepperMachine = TakeMachine("StepperMachine");
  if (goStepperMachine) {
    // The animator is looked up once here and kept, because UseMachine restarts it each time the
    // stepper is chosen.
    animStepperMachine = Util::GetChildControl<engine::Animator>(goStepperMachine.Get(), "walkJi");
    if (!animStepperMachine) engine::Log::Error("the stepper has no animator on \"walkJi\"");
  }
}

// Hangs the machine under the person root, which is read from PersonMgr at the time of the call.
// Returns null after logging if the pool has no such template.
engine::GameObject* MachineMgr::TakeMachine(const char* name) {
  engine::GameObject* machine =
      ObjectPool::Instance().Get(kMachineFolder, name, PersonMgr::Instance().TranPersonRoot());
  if (!machine) {
    engine::Log::Error(std::string("the machine \"") + name +
                       "\" is missing; that exercise is shown without it");
    return nullptr;
  }
  // Places the machine at the root's origin, whatever offset it arrived with.
  machine->transform()->localPosition = engine::Vec3{};
  machine->SetActive(false);
  return machine;
}

// Each machine is compared with the type separately, so an exercise without a machine, such as
// Dumbbell, hides all three.
void MachineMgr::UseMachine(ExercisesType type) {
  Show(goTreadmillMachine.Get(), type == ExercisesType::Treadmill);
  Show(goThinWaistMachine.Get(), type == ExercisesType::ThinWaist);
  Show(goStepperMachine.Get(), type == ExercisesType::Stepper);
  // Playing from time 0 matches PersonEntity, which restarts the person's stepper animation just
  // before calling here, so feet and pedals begin together.
  if (type == ExercisesType::Stepper && animStepperMachine) animStepperMachine->Play(kStepperWalk, 0, 0.0f);
}

// This and the getters below return null when the object was not found in Init.
engine::GameObject* MachineMgr::TreadmillMachine() const {
  return goTreadmillMachine.Get();
}
engine::GameObject* MachineMgr::ThinWaistMachine() const {
  return goThinWaistMachine.Get();
}
engine::GameObject* MachineMgr::StepperMachine() const {
  return goStepperMachine.Get();
}
engine::Animator* MachineMgr::StepperAnimator() const {
  return animStepperMachine.Get();
}
