#pragma once

#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/frame/BroadcastCallBack.h"
#include "game/frame/MsgSubscription.h"

namespace engine {
class Animator;
class GameObject;
class ParticleSystem;
class Transform;
}  // namespace engine
class ExerciseData;
class PersonData;

// The figure of one person in the gym: plays the animation of the exercise levelled last, shows
// the prop that exercise needs and the machine under the feet, and feeds the share of bought
// levels to the animator's "Blend" so the body slims down as the person is upgraded.
class PersonEntity : public engine::Component {
 public:
  // Where the figure template keeps its animator, props and sweat, below the entity's object.
  static constexpr std::string_view kAnimPath = "TposeFat";
  static constexpr std::string_view kRopePath = "TposeFat/rope";
  static constexpr std::string_view kWallPulleyPath = "TposeFat/laliqi";
  static constexpr std::string_view kDumbbellPath =
      "TposeFat/Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Spine1/Bip001 Neck/Bip001 L Clavicle/"
      "Bip001 L UpperArm/Bip001 L Forearm/Bip001 L Hand/yaling";
  static constexpr std::string_view kDumbbell2Path =
      "TposeFat/Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Spine1/Bip001 Neck/Bip001 R Clavicle/"
      "Bip001 R UpperArm/Bip001 R Forearm/Bip001 R Hand/yaling";
  static constexpr std::string_view kSweatPath = "fx/Particle System";
  static constexpr std::string_view kBlend = "Blend";
  // Lifts the feet onto the treadmill's belt.
  static constexpr float kTreadmillHeight = 0.06f;

  // Once only: keeps the person, finds the parts, hides the props and stops the sweat.
  void Init(PersonData* person);
  // Listens for level changes for as long as the entity lives.
  void InitMsg();
  void ClearMsg();
  void OnExerciseLevelChange(const Payload& args);
  void RefreshAnim(ExerciseData* exercise);
  // Shows (sweating, in the animation of the exercise to show) or hides the figure.
  void SetActive(bool active);

  engine::Animator* Anim() const;
  PersonData* Data() const { return data; }
  ExerciseData* LastLevelUpExerciseData() const { return lastLevelUpExerciseData; }

  // The hooks PersonMgr creates and shows the people's figures through, for this run.
  static void ServePersonMgr();
  // A pooled "People" figure for `person` under `root`, initialised and listening; null when the
  // person's template is missing.
  static engine::GameObject* CreateFigure(PersonData& person, engine::Transform* root);
  static void SetFigureActive(engine::GameObject* figure, bool active);

  void OnDestroy() override;

 private:
  void ShowProps(ExerciseData* exercise);
  engine::GameObject* FindPart(std::string_view path) const;

  bool isInit = false;
  MsgSubscriptions subscriptions;
  engine::Ref<engine::Animator> anim;
  engine::Ref<engine::GameObject> goRope;
  engine::Ref<engine::GameObject> goWallPulley;
  engine::Ref<engine::GameObject> goDumbbell;
  engine::Ref<engine::GameObject> goDumbbell2;
  engine::Ref<engine::ParticleSystem> psSweat;
  PersonData* data = nullptr;
  ExerciseData* lastLevelUpExerciseData = nullptr;
};
