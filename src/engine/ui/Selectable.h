#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class CanvasGroup;
class Graphic;

enum class SelectableTransition { None, ColorTint };

// Base of the controls a player presses. A control takes input only while interactable and every
// canvas group above it allows interaction; its target graphic is tinted by its state.
class Selectable : public Component, public PointerDownHandler, public PointerUpHandler {
 public:
  bool interactable = true;
  // The graphic that shows the state: this one, else the one at targetGraphicPath (below this
  // object, "" for itself), else the graphic on the same object.
  Graphic* targetGraphic = nullptr;
  std::string targetGraphicPath;
  SelectableTransition transition = SelectableTransition::ColorTint;
  Color normalColor = Color::White();
  Color pressedColor{0.784f, 0.784f, 0.784f, 1.0f};
  Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};

  bool IsInteractable() const;
  bool IsPressed() const { return pressed_; }

  void OnPointerDown(PointerEventData& data) override;
  void OnPointerUp(PointerEventData& data) override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  Graphic* TargetGraphic();

 protected:
  void ApplyTint();

 private:
  // ApplyTint when the graphic or the groups above are to be looked up first.
  void ApplyTintLookingUp();
  bool InteractableNow() const;
  // The canvas groups on this object and above, nearest first, as of a structure version: every
  // control asks for them every frame, and only the hierarchy's shape can change which they are.
  const std::vector<const CanvasGroup*>& GroupsAbove() const;
  const std::vector<const CanvasGroup*>& FindGroupsAbove(std::uint64_t version) const;

  bool pressed_ = false;
  mutable std::vector<const CanvasGroup*> groupsAbove_;
  mutable std::uint64_t groupsVersion_ = 0;
};

}  // namespace engine
