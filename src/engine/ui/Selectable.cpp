#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

inline const std::vector<const CanvasGroup*>& Selectable::GroupsAbove() const {
  const Scene* scene = gameObject()->scene();
  const std::uint64_t version = scene ? scene->StructureVersion() : 0;
  if (version != 0 && version == groupsVersion_) return groupsAbove_;
  return FindGroupsAbove(version);
}

// Out of the way of the every-frame question, which the hierarchy's shape mostly answers as before.
[[gnu::noinline]] const std::vector<const CanvasGroup*>& Selectable::FindGroupsAbove(
    std::uint64_t version) const {
  groupsAbove_.clear();
  for (const Transform* t = transform(); t; t = t->parent()) {
    if (const CanvasGroup* group = t->gameObject()->GetComponent<CanvasGroup>())
      groupsAbove_.push_back(group);
  }
  groupsVersion_ = version;
  return groupsAbove_;
}

namespace {

// Whether the groups above a control, nearest first, let it take input.
bool GroupsAllowInput(const std::vector<const CanvasGroup*>& groups) {
  for (const CanvasGroup* group : groups) {
    if (!group->enabled()) continue;
    if (!group->interactable) return false;
    if (group->ignoreParentGroups) break;
  }
  return true;
}

}  // namespace

// Every control asks on every frame: made in line where the tint is worked out.
[[gnu::always_inline]] inline bool Selectable::InteractableNow() const {
  if (!interactable || !isActiveAndEnabled()) return false;
  return GroupsAllowInput(GroupsAbove());
}

bool Selectable::IsInteractable() const {
  return InteractableNow();
}

Graphic* Selectable::TargetGraphic() {
  if (targetGraphic) return targetGraphic;
  if (!targetGraphicPath.empty()) {
    if (Transform* t = transform()->Find(targetGraphicPath))
      targetGraphic = t->gameObject()->GetComponent<Graphic>();
  }
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
  return targetGraphic;
}

void Selectable::Awake() {
  ApplyTint();
}

// Awake runs before the control counts as enabled, so the look is settled again here; otherwise a
// control would show its disabled tint until its first LateUpdate.
void Selectable::OnEnable() {
  ApplyTint();
}

void Selectable::OnPointerDown(PointerEventData& /*data*/) {
  if (!IsInteractable()) return;
  pressed_ = true;
  ApplyTint();
}

void Selectable::OnPointerUp(PointerEventData& /*data*/) {
  pressed_ = false;
  ApplyTint();
}

void Selectable::OnDisable() {
  pressed_ = false;
  ApplyTint();
}

void Selectable::LateUpdate() {
  ApplyTint();
}

void Selectable::ApplyTint() {
  // The usual frame asks nothing new: the graphic found, the groups above known for this shape of
  // the hierarchy. That answer needs no call, so it does not pay for the calls of the other one.
  Graphic* const graphic = targetGraphic;
  if (graphic && transition != SelectableTransition::ColorTint) {
    graphic->SetStateTint(Color::White());
    return;
  }
  const Scene* scene = gameObject()->scene();
  if (!graphic || !scene || scene->StructureVersion() != groupsVersion_) {
    ApplyTintLookingUp();
    return;
  }
  const bool takesInput = interactable && isActiveAndEnabled() && GroupsAllowInput(groupsAbove_);
  graphic->SetStateTint(!takesInput ? disabledColor : pressed_ ? pressedColor : normalColor);
}

void Selectable::ApplyTintLookingUp() {
  Graphic* graphic = TargetGraphic();
  if (!graphic) return;
  if (transition != SelectableTransition::ColorTint) {
    graphic->SetStateTint(Color::White());
    return;
  }
  if (!InteractableNow()) {
    graphic->SetStateTint(disabledColor);
  } else {
    graphic->SetStateTint(pressed_ ? pressedColor : normalColor);
  }
}

}  // namespace engine
