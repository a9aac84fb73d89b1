/*
 * Drives one person's figure from exercise data. CreateFigure takes a figure from the pool,
 * attaches the entity, binds it to its person and subscribes it to level changes. A level change
 * or a showing leads to RefreshAnim, which sets the body blend, animation, props and height, and
 * picks the gym's machine if the figure is active. The exercise levelled last is remembered, so a
 * hidden figure can catch up when shown.
 */
#include "game/scene/PersonEntity.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/assets/ObjectPool.h"
#include "game/economy/ExerciseData.h"
#include "game/economy/PersonData.h"
#include "game/economy/PersonMgr.h"
#include "game/frame/SendType.h"
#include "game/scene/MachineMgr.h"
#include "game/scene/Util.h"

namespace {

constexpr const char* kPeopleFolder = "People";

void Show(engine::GameObject* part, bool shown) {
  if (part) part->SetActive(shown);
}

}  // namespace

engine::Animator* PersonEntity::Anim() const {
  return anim.Get();
}

// Logs a missing part and returns null; the users of the parts check for that, so an incomplete
// figure still works without the part.
engine::GameObject* PersonEntity::FindPart(std::string_view path) const {
  engine::GameObject* part = Util::GetChildControl<engine::GameObject>(gameObject(), path);
  if (!part) engine::Log::Error("person figure " + name() + " has no \"" + std::string(path) + "\"");
  return part;
}

void PersonEntity::Init(PersonData* person) {
  // A second call changes nothing, even if it passes another person.
  if (isInit) return;
  isInit = true;
  data = person;
  if (engine::GameObject* animObject = FindPart(kAnimPath)) {
    anim = animObject->GetComponent<engine::Animator>();
    if (!anim) engine::Log::Error("person figure " + name() + " has no animator on \"TposeFat\"");
  }
  goRope = FindPart(kRopePath);
  goWallPulley = FindPart(kWallPulleyPath);
  goDumbbell = FindPart(kDumbbellPath);
  goDumbbell2 = FindPart(kDumbbell2Path);
  if (engine::GameObject* sweat = FindPart(kSweatPath))
    psSweat = sweat->GetComponent<engine::ParticleSystem>();
  for (engine::GameObject* prop : {goRope.Get(), goWallPulley.Get(), goDumbbell.Get(), goDumbbell2.Get()}) {
    // Props start hidden because ShowProps runs only once an exercise has been chosen.
    Show(prop, false);
  }
  if (psSweat) psSweat->Stop(true);
  // A person shown again carries on with the exercise it was doing.
  if (anim) anim->keepAnimatorStateOnDisable = true;
}

void PersonEntity::InitMsg() {
  subscriptions.Add(SendType::ExerciseLevelChange,
                    BroadcastCallBack::Of<&PersonEntity::OnExerciseLevelChange>(this));
}

void PersonEntity::ClearMsg() {
  subscriptions.Clear();
}

// The subscriptions hold callbacks bound to this object, so they must go before it does.
void PersonEntity::OnDestroy() {
  ClearMsg();
}

void PersonEntity::OnExerciseLevelChange(const Payload& args) {
  ExerciseData* exercise = PayloadAt<ExerciseData*>(args, 0, nullptr);
  // The message reaches the figures of other people too, so the ids are compared and a level
  // bought for someone else is ignored.
  if (!exercise || !data || !exercise->PersonData() || exercise->PersonData()->Id() != data->Id()) return;
  RefreshAnim(exercise);
  // Stored for hidden figures as well; SetActive reads it to choose the animation at the next
  // showing.
  lastLevelUpExerciseData = exercise;
}

// Applies an exercise to the figure. Null is accepted, so callers may pass on a lookup that found
// nothing.
void PersonEntity::RefreshAnim(ExerciseData* exercise) {
  if (!exercise || !data) return;
  const ExercisesType type = exercise->ExercisesType();
  // The enum's name doubles as the animator state's name, so renaming either one alone breaks the
  // link.
  const std::string state = EnumName(type);
  if (anim) {
    // A table without levels to buy would divide by zero; such a person simply stays heavy.
    const int allLevel = data->AllLevel();
    // The cast avoids integer division, which would give 0 until the last level: 30 levels of 120
    // give 0.25.
    const double share = allLevel > 0 ? static_cast<double>(data->GetUpgradeLevels()) / allLevel : 0.0;
    anim->SetFloat(kBlend, static_cast<float>(share));
  }
  // The stepper restarts every time so that the person's steps stay in time with its pedals.
  if (!anim || !anim->IsInState(state, 0) || type == ExercisesType::Stepper) {
    // An exercise already playing skips this block, so buying levels changes the body without
    // jerking the animation back to its start. Without an animator the block runs each time, and
    // props and height are still set.
    if (anim) anim->Play(state, 0, 0.0f);
    ShowProps(exercise);
    // The whole local position is rewritten, so leaving the treadmill also brings the figure back
    // down to 0.
    transform()->localPosition =
        engine::Vec3{0.0f, type == ExercisesType::Treadmill ? kTreadmillHeight : 0.0f, 0.0f};
  }
  // Only the person on show decides which machine stands in the gym: a hidden person's level
  // must not pull the visible one's machine away from under it.
  if (gameObject()->activeSelf()) MachineMgr::Instance().UseMachine(type);
}

// Sets each prop on or off, so the previous exercise's prop is put away in the same pass. Dumbbell
// shows two objects, one per hand.
void PersonEntity::ShowProps(ExerciseData* exercise) {
  const ExercisesType type = exercise->ExercisesType();
  Show(goRope.Get(), type == ExercisesType::JumpRope);
  Show(goDumbbell.Get(), type == ExercisesType::Dumbbell);
  Show(goDumbbell2.Get(), type == ExercisesType::Dumbbell);
  Show(goWallPulley.Get(), type == ExercisesType::WallPulley);
}

void PersonEntity::SetActive(bool active) {
  // Activation comes first because RefreshAnim tests activeSelf before choosing the machine; the
  // other way round, the gym would keep the previous person's machine.
  gameObject()->SetActive(active);
  // Hiding leaves the machine as it is; the next figure shown selects its own.
  if (!active) return;
  if (psSweat) psSweat->Play(true);
  if (lastLevelUpExerciseData) {
    RefreshAnim(lastLevelUpExerciseData);
  } else if (data) {
    // With no level change received yet, the person's newly unlocked exercise is shown instead.
    RefreshAnim(data->GetNewUnlockExerciseData());
  }
}

// Hands PersonMgr two static functions, so it can create and toggle figures without calling this
// class by name. They must be set before figures are requested.
void PersonEntity::ServePersonMgr() {
  EconomySeams& seams = PersonMgr::Instance().seams;
  seams.createPersonFigure = &PersonEntity::CreateFigure;
  seams.setPersonFigureActive = &PersonEntity::SetFigureActive;
}

engine::GameObject* PersonEntity::CreateFigure(PersonData& person, engine::Transform* root) {
  // The figures are drawn facing the player, so they need no half turn.
  engine::GameObject* figure =
      ObjectPool::Instance().Get(kPeopleFolder, person.Data().PrefabName, engine::Vec3{}, 0.0f, root);
  if (!figure) {
    engine::Log::Error("person " + std::to_string(person.Id()) + " has no figure \"" +
                       person.Data().PrefabName + "\"; the gym stays empty for them");
    return nullptr;
  }
  PersonEntity* entity = Util::AddMissingComponent<PersonEntity>(figure);
  // The entity keeps this address, so the PersonData must outlive the figure's use of it. Binding
  // comes before InitMsg because the message handler ignores everything while it has no person.
  entity->Init(&person);
  entity->InitMsg();
  return figure;
}

void PersonEntity::SetFigureActive(engine::GameObject* figure, bool active) {
  if (!figure) return;
  if (PersonEntity* entity = figure->GetComponent<PersonEntity>()) {
    entity->SetActive(active);
  } else {
    // A figure without the entity is still shown or hidden, just without sweat or animation
    // changes.
    figure->SetActive(active);
  }
}
