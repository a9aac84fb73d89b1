#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectSnapshot.h"
#include "game/tables/GuideId.h"
#include "game/windows/BaseWindowWrapper.h"

namespace engine {
class Button;
class Text;
}  // namespace engine
class FollowTarget;

// Shows one tutorial step at a time: a dark mask with the step's text, a copy of the target button
// on top of the mask and a finger pointing at it. Tapping the copy (or the mask five times)
// completes the step, performs the real button's action and announces the completion.
class GuideWindow : public BaseWindowWrapper<GuideWindow> {
 public:
  // Taps on the mask beside the copy that still count as "trying"; the next one completes the step.
  static constexpr int kMaskTapsBeforeComplete = 4;

  engine::Ref<engine::GameObject> rectMask;
  engine::Ref<engine::Button> btnMask;
  engine::Ref<FollowTarget> followTarget;
  GuideId currentGuideId = GuideId::Energy;
  engine::Ref<engine::Button> targetButton;
  engine::Ref<engine::GameObject> cloneBtn;
  engine::Ref<engine::Transform> tranRoot;
  engine::Ref<engine::Text> txtContent;
  int clickCount = 0;
  bool isGuiding = false;

  // Shows step `id` on `target`, the finger turned by localEulerAngles.z degrees. False (and nothing
  // changes) when the step cannot start: already started or completed, no table row, no target.
  bool ShowGuide(GuideId id, engine::Button* target, engine::Vec3 localEulerAngles);
  bool ShowGuide(GuideId id, engine::Button* target);
  // Completes the shown step: the copy's click.
  void OnBtnTarget();
  // A tap on the mask outside the copy.
  void OnBtnMask();

  void InitCtrl() override;
  void LateUpdate() override;

  // The finger object, for tests and scripts.
  engine::GameObject* Finger() const;

 private:
  void ShowStep(GuideId id, engine::Button* target, float fingerRotation);
  void HideGuide();
  void CreateCopy(engine::Button& target);
  void DestroyCopy();
  void PlaceContent(const engine::Transform& target);
  void PointFingerAtCentre();
  void PointNow(engine::Transform& finger, const engine::Transform& target);

  // The finger and its target as they were after pointing moved nothing: while every value they
  // are made of is the same, pointing again would not move the finger either.
  engine::RectSnapshot fingerSettled_;
};
